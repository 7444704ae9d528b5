#include "camera/MyCamSwitcher.h"

#include "platform/Log.h"

namespace {
constexpr int kDefaultCam = Animator::StringToHash("DefaultCam");
constexpr int kTransitionCam = Animator::StringToHash("TransitionCam");
}  // namespace

void MyCamSwitcher::OnCreated() {
    if (Instance && Instance.get() != this) {
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
}

void MyCamSwitcher::OnFirstRun() {
    _animator = GetComponent<Animator>();
}

void MyCamSwitcher::SwitchToCam(CamStates newState) {
    Animator* animator = _animator.get();
    if (animator == nullptr) {
        // Escaped: "??!" would read as a trigraph.
        Log::Warning("Animator null -- But how \?\?!!");
        return;
    }
    switch (newState) {
        case CamStates::TransitionCam:
            animator->Play(kTransitionCam);
            return;
        case CamStates::DefaultCam:
            animator->Play(kDefaultCam);
            return;
        default:
            // An error, not an exception: a wrongly set trigger must not end the game.
            Log::Errorf(
                "MyCamSwitcher.SwitchToCam: newState {} is out of range (DefaultCam or "
                "TransitionCam)",
                FieldCodec<CamStates>::Dump(newState));
            return;
    }
}

void MyCamSwitcher::CheckContent(FieldContext& context) const {
    const Animator* animator = GetComponent<Animator>();
    if (animator == nullptr || !animator->controller())
        return;
    for (const char* state : {"DefaultCam", "TransitionCam"}) {
        bool found = false;
        for (const AnimatorController::Layer& layer : animator->controller()->layers())
            found = found || layer.FindState(Animator::StringToHash(state)) >= 0;
        if (!found) {
            context.AddError({context.file(), context.objectPath(), "Animator.controller",
                              "no state \"" + std::string(state) + "\" for MyCamSwitcher to play"});
        }
    }
}
