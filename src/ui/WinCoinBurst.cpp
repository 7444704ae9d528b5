/*
 * Shows the money gained in the level when the win panel appears and, after a delay, plays one
 * burst of flying coins into the counter. Showing the object schedules the burst and hiding it
 * cancels the wait; once started, the burst isn't scheduled again.
 */
#include "ui/WinCoinBurst.h"

#include <charconv>

#include "game/GameManager.h"
#include "levels/SaveManager.h"
#include "ui/PanelWithCurrencyAmounts.h"

void WinCoinBurst::OnEnabled() {
    const int gained = GameManager::Instance ? GameManager::Instance->moneyGainedThisLevel : 0;
    if (Text* label = rewardText.get()) {
        label->sceneObject().SetActive(gained > 0);
        // Room for the plus sign and any 32-bit int, at most 11 characters; no terminator is
        // needed because the end pointer bounds the copy.
        char text[16] = {'+'};
        const auto written = std::to_chars(text + 1, text + sizeof text, gained);
        label->text.assign(text, written.ptr);
    }
    if (gained <= 0 || _started)
        return;
    _wait.Kill();
    _wait = Tween::DelayedCall(delay, [this] { Burst(); }, true).SetTarget(*this);
}

void WinCoinBurst::OnDisabled() {
    // A wait cancelled here leaves _started false, so the next showing schedules the burst again.
    _wait.Kill();
}

void WinCoinBurst::Burst() {
    PanelWithCurrencyAmounts* panel = currencyPanel.get();
    RectTransform* start = burstStart.get();
    if (panel == nullptr || start == nullptr || _started)
        return;
    _started = true;
    if (SceneObject* shown = counter.get()) {
        // In front of the panel's backdrop, at the same place on screen.
        shown->SetParent(&sceneObject(), true);
        shown->SetActive(true);
    }
    const int gained = GameManager::Instance ? GameManager::Instance->moneyGainedThisLevel : 0;
    // The counter ends on the saved total, not on the gain shown in the label; the gain stands in
    // only without a save manager.
    const int saved = SaveManager::Instance ? SaveManager::Instance->state.currentCurrencyAmount
                                            : gained;
    panel->CreateFlyingCurrencies(CurrencyAmountHolderID::Coin, animationType, saved, *start,
                                  [this](CurrencyAmountHolderID, bool burst) {
                                      if (burst)
                                          _landed = true;
                                  });
}
