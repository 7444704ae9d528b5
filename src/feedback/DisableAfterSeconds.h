#pragma once
// Gives a pooled effect (a gather burst) a lifetime: every time its object is enabled it plays
// the object's particle effect and, `seconds` of game time later, hands the object back to its
// pool.

#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"
#include "rails/Pools.h"

class DisableAfterSeconds : public Component {
    TL_COMPONENT(DisableAfterSeconds)
public:
    float seconds = 1.0f;
    Pools::Types poolType = Pools::Types::Example;

    TL_FIELDS(DisableAfterSeconds, t) {
        t.Field("seconds", &DisableAfterSeconds::seconds).Min(0).Duration();
        t.Field("poolType", &DisableAfterSeconds::poolType);
    }

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    Routine BackToPoolAfterLifetime();

    Ref<ParticleEffect> _particleSystem;
};
