#pragma once
// Pulses its object (a button, a hint) for ever: up to 120 % of its scale in 0.25 s and back in
// 0.25 s, from when it is first run.

#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class ScaleUpAndDown : public Component {
    TL_COMPONENT(ScaleUpAndDown)
public:
    static constexpr float kPulse = 1.2f;
    static constexpr float kHalfPeriod = 0.25f;

protected:
    void OnFirstRun() override;

private:
    Sequence _pulse;
};
