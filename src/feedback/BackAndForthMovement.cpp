#include "feedback/BackAndForthMovement.h"

void BackAndForthMovement::OnFirstRun() {
    SceneObject& self = sceneObject();
    const Vec3 d = axis == Axis::X ? self.right() : axis == Axis::Y ? self.up() : self.forward();
    const Vec3 start = self.localPosition();
    // Each half is linear: the authored ease shapes the cycle as a whole.
    _sequence = Sequence::Create();
    _sequence
        .Append(Tween::MoveLocal(self, start + d * moveAmount, moveDuration).SetEase(Ease::Linear))
        .Append(Tween::MoveLocal(self, start, moveDuration).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Restart);
    if (!ease.empty())
        _sequence.SetEase(ease);
}
