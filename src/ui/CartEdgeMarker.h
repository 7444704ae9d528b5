#pragma once
// A marker at the edge of the safe area that points toward the player's cart while the miner is
// on foot and the cart is off screen, so a player gathering far away knows where to bring the
// rails. It reads the main camera's pose as the last frame drew it.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Team;

class CartEdgeMarker : public Component {
    TL_COMPONENT(CartEdgeMarker)

    // --- designer-set
    // The marker object, shown and placed by this component; drawn pointing up when unturned.
    Ref<SceneObject> marker;
    // Distance of the marker's centre from the safe area's edge, in canvas units.
    float edgeInset = 90.0f;
    // The cart counts as on screen while it is this far inside the safe area, in canvas units.
    float onScreenMargin = 40.0f;

    TL_FIELDS(CartEdgeMarker, t) {
        t.Field("marker", &CartEdgeMarker::marker).Required();
        t.Field("edgeInset", &CartEdgeMarker::edgeInset).Min(0).Size();
        t.Field("onScreenMargin", &CartEdgeMarker::onScreenMargin).Min(0).Size();
    }

    // Whether the marker shows, and the screen direction it points to (unit, y up).
    bool showing() const { return _showing; }
    Vec2 pointing() const { return _pointing; }

protected:
    void OnFirstRun() override;
    void OnLateFrameStep() override;

private:
    void Show(bool show);

    Ref<Team> _team;
    bool _showing = false;
    Vec2 _pointing;
};
