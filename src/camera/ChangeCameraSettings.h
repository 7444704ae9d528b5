#pragma once
// The scene-wide camera: it calms down when a team wins (every damping rises to 3) and lets go of
// the player's character when it falls off the level, so the fall is watched from where the
// camera was. Sits on a VirtualCamera's object; the first one created is the Instance, a second
// one warns and works as well.

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/VirtualCamera.h"

class ChangeCameraSettings : public Component {
    TL_COMPONENT(ChangeCameraSettings)

    static inline Ref<ChangeCameraSettings> Instance;

    // --- designer-set
    // The alternative follow offset.
    Vec3 newOffset;
    // Which offset ChangeCameraAngle applies next: false newOffset, true initialFollowOffset.
    bool toggle = false;

    // --- taken when created
    Vec3 initialFollowOffset;

    // --- reached from game code
    // Every damping of the body (x, y, z) and the aim (horizontal, vertical) becomes 3.
    void IncreaseDampings(TeamColor colorPlaceHolder);
    // Drops the follow and look-at targets: the camera stays where it is.
    void EraseTargets();

    // --- offered to the scene
    void ChangeCameraAngle();
    void ChangeSettings();

    TL_FIELDS(ChangeCameraSettings, t) {
        t.Field("newOffset", &ChangeCameraSettings::newOffset).Position();
        t.Field("toggle", &ChangeCameraSettings::toggle);
    }
    // Needs a VirtualCamera on its object.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Ref<VirtualCamera> _virtualCamera;
    Tween _settingsTween;
};
