/*
 * Records the starting pose once and checks the distance from it late in each frame.
 */
#include "playground/ReturnToStart.h"

void ReturnToStart::OnFirstRun() {
    _startPosition = sceneObject().position();
    _startRotation = sceneObject().rotation();
}

void ReturnToStart::OnLateFrameStep() {
    SceneObject& self = sceneObject();
    // Comparing squares avoids a square root.
    if ((self.position() - _startPosition).sqrMagnitude() > distance * distance)
        self.SetPositionAndRotation(_startPosition, _startRotation);
}
