/*
 * Stops game time on enable and gives it back through Release, which both the tap and the
 * disabling of the panel reach. The _holding flag pairs each stop with one restore, so a Release
 * after the first changes nothing.
 */
#include "ui/TapToStartPanel.h"

#include "game/GameManager.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Messages.h"

namespace {
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<TapToStartPanel>("StartGameAndDisableThisPanel",
                                                &TapToStartPanel::StartGameAndDisableThisPanel),
     true);
}  // namespace

void TapToStartPanel::OnEnabled() {
    // A second enable while holding would otherwise store the stopped scale, 0, as the one to
    // restore.
    if (!pauseGameUntilTapped || _holding)
        return;
    _holding = true;
    _heldTimeScale = Time::timeScale();
    Time::SetTimeScale(0.0f);
}

void TapToStartPanel::OnDisabled() {
    // Leaving the scene while covered must not leave the next scene frozen.
    Release();
}

void TapToStartPanel::Release() {
    if (!_holding)
        return;
    _holding = false;
    Time::SetTimeScale(_heldTimeScale);
}

void TapToStartPanel::StartGameAndDisableThisPanel() {
    if (GameManager::Instance)
        GameManager::Instance->SetState(GameState::Play);
    else
        Log::Error("TapToStartPanel: no GameManager in the scene to start");
    Release();
    sceneObject().SetActive(false);
}
