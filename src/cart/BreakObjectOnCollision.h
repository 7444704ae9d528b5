#pragma once
// A breakable object: something tagged "Boss" that enters its trigger volume faster than
// otherObjectSpeedNeededToBreak shatters it. The intact look is hidden and the fracture pieces,
// kinematic until then, are handed to physics. Breaks once.

#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class MeshRenderer;
class Rigidbody;

class BreakObjectOnCollision : public Component {
    TL_COMPONENT(BreakObjectOnCollision)

    // --- designer settings
    Ref<MeshRenderer> _rendererToDisable;
    Ref<SceneObject> parentOfFractures;
    float otherObjectSpeedNeededToBreak = 25.0f;

    TL_FIELDS(BreakObjectOnCollision, t) {
        t.Field("_rendererToDisable", &BreakObjectOnCollision::_rendererToDisable).Required();
        t.Field("parentOfFractures", &BreakObjectOnCollision::parentOfFractures).Required();
        t.Field("otherObjectSpeedNeededToBreak",
                &BreakObjectOnCollision::otherObjectSpeedNeededToBreak)
            .Min(0)
            .Speed();
    }

    void Break();
    bool broken() const { return _broken; }

protected:
    void OnCreated() override;
    void OnTriggerEntered(Collider& other) override;

private:
    std::vector<Ref<Rigidbody>> _rigidbodies;
    bool _broken = false;
};
