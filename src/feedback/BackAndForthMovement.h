#pragma once
// Slides its object back and forth for ever: out by `moveAmount` along its right, up or forward
// direction (as it points when first run) and back, each half in `moveDuration`, the authored
// ease shaping the whole out-and-back cycle.

#include <cstdint>

#include "platform/AnimationCurve.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class BackAndForthMovement : public Component {
    TL_COMPONENT(BackAndForthMovement)
public:
    enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };

    float moveAmount = 0.0f;
    float moveDuration = 0.0f;
    Axis axis = Axis::X;
    AnimationCurve ease;

    Sequence sequence() const { return _sequence; }

    TL_FIELDS(BackAndForthMovement, t) {
        t.Field("moveAmount", &BackAndForthMovement::moveAmount).Size();
        t.Field("moveDuration", &BackAndForthMovement::moveDuration).Above(0).Duration();
        t.Field("axis", &BackAndForthMovement::axis);
        t.Field("ease", &BackAndForthMovement::ease);
    }

protected:
    void OnFirstRun() override;

private:
    Sequence _sequence;
};

TL_ENUM_NAMES(BackAndForthMovement::Axis, {BackAndForthMovement::Axis::X, "X"},
              {BackAndForthMovement::Axis::Y, "Y"}, {BackAndForthMovement::Axis::Z, "Z"});
