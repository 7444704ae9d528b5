/*
 * Both targets derive from the scale read once at the start, so repeated loops never accumulate
 * growth.
 */
#include "feedback/ScaleUpAndDown.h"

void ScaleUpAndDown::OnFirstRun() {
    SceneObject& self = sceneObject();
    const Vec3 s = self.localScale();
    _pulse = Sequence::Create();
    _pulse.Append(Tween::Scale(self, s * kPulse, kHalfPeriod))
        .Append(Tween::Scale(self, s, kHalfPeriod))
        .SetLoops(-1, LoopType::Restart);
}
