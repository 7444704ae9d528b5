#pragma once
// Decides which virtual camera shows the race by playing named states of the animator on its own
// object ("DefaultCam", "TransitionCam"); a CameraStateMap binds those states to the cameras. One
// per scene: a second one destroys its whole object.

#include <cstdint>

#include "platform/Animation.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class MyCamSwitcher : public Component {
    TL_COMPONENT(MyCamSwitcher)

    enum class CamStates : int32_t {
        DefaultCam = 0,
        EndGameCam = 1,
        TransitionCam = 2,
        EndGameCamMovedBack = 3,
        EndGameMidCam = 4,
        FailCam = 5,
    };

    static inline Ref<MyCamSwitcher> Instance;

    // --- designer-set; no game code reads them
    bool isRunwayCam = false;
    float movedBackEndCamDelay = 1.0f;

    // Plays the view's state: only DefaultCam and TransitionCam are views; any other state is
    // logged as out of range and nothing changes.
    void SwitchToCam(CamStates newState);
    void SwitchToCameraThatIsSomeDistanceBehind() {}
    // The states the switcher plays, for content checks of what asks for a switch.
    static bool IsView(CamStates state) {
        return state == CamStates::DefaultCam || state == CamStates::TransitionCam;
    }

    TL_FIELDS(MyCamSwitcher, t) {
        t.Field("isRunwayCam", &MyCamSwitcher::isRunwayCam);
        t.Field("movedBackEndCamDelay", &MyCamSwitcher::movedBackEndCamDelay).Min(0).Duration();
    }
    // An animator on its object must have both view states.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnFirstRun() override;

private:
    Ref<Animator> _animator;
};

TL_ENUM_NAMES(MyCamSwitcher::CamStates, {MyCamSwitcher::CamStates::DefaultCam, "DefaultCam"},
              {MyCamSwitcher::CamStates::EndGameCam, "EndGameCam"},
              {MyCamSwitcher::CamStates::TransitionCam, "TransitionCam"},
              {MyCamSwitcher::CamStates::EndGameCamMovedBack, "EndGameCamMovedBack"},
              {MyCamSwitcher::CamStates::EndGameMidCam, "EndGameMidCam"},
              {MyCamSwitcher::CamStates::FailCam, "FailCam"});
