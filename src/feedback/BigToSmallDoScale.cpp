/*
 * Reads the authored scale before enlarging the object, so the tween can return to it.
 */
#include "feedback/BigToSmallDoScale.h"

void BigToSmallDoScale::OnFirstRun() {
    SceneObject& self = sceneObject();
    const Vec3 s = self.localScale();
    self.SetLocalScale(s * startScaleMultiplier);
    Tween::Scale(self, s, scaleDownDuration).SetEase(ease);
}
