#pragma once
// Puts its object back where it stood when first run (position and rotation) as soon as it is
// more than `distance` away from there, so a forward mover in a playground keeps running along
// its lane instead of leaving the view.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class ReturnToStart : public Component {
    TL_COMPONENT(ReturnToStart)

    // --- designer settings
    // World units from the start beyond which the object goes back.
    float distance = 10.0f;

    TL_FIELDS(ReturnToStart, t) { t.Field("distance", &ReturnToStart::distance).Above(0).Size(); }

protected:
    void OnFirstRun() override;
    void OnLateFrameStep() override;

private:
    Vec3 _startPosition;
    Quat _startRotation;
};
