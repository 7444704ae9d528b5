#pragma once
// A water's edge: every character (tagged "Player" or "AI") passing its trigger raises
// WaterSplashed at the water's surface above where it passed, which the action effects show.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Collider;

class WaterSplash : public Component {
    TL_COMPONENT(WaterSplash)
public:
    // Height of the water's surface above this object.
    float surfaceHeight = 0.0f;

    TL_FIELDS(WaterSplash, t) {
        t.Field("surfaceHeight", &WaterSplash::surfaceHeight).Range(-100, 100).Position();
    }

protected:
    void OnTriggerEntered(Collider& other) override;
};
