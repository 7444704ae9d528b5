#pragma once
// The money of a won level, shown on the success panel: the reward label ("+50"), and a burst of
// coins from the panel's reward coin into the HUD's coin counter, which counts up to the saved
// amount as they land. The counter is brought in front of the panel (kept where it stands on
// screen), since the panel covers the HUD. The money is saved by the win itself, before the
// panel shows; the burst only shows it.
//
// The burst's start and end are the layout's: the start rect's place on the panel and the
// counter holder's coin icon, wherever content puts them.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CurrencyAnimationType.h"

class PanelWithCurrencyAmounts;

class WinCoinBurst : public Component {
    TL_COMPONENT(WinCoinBurst)

    // --- designer settings
    // Holds the counter's CurrencyAmountHolder and the burst's timings.
    Ref<PanelWithCurrencyAmounts> currencyPanel;
    // Where the coins start.
    Ref<RectTransform> burstStart;
    // The HUD's counter object, brought in front of the panel for the burst.
    Ref<SceneObject> counter;
    // Shows the money gained ("+50"); may be none.
    Ref<Text> rewardText;
    CurrencyAnimationType animationType = CurrencyAnimationType::Counter;
    // Real seconds from the panel showing to the coins setting off.
    float delay = 0.35f;

    TL_FIELDS(WinCoinBurst, t) {
        t.Field("currencyPanel", &WinCoinBurst::currencyPanel).Required();
        t.Field("burstStart", &WinCoinBurst::burstStart).Required();
        t.Field("counter", &WinCoinBurst::counter);
        t.Field("rewardText", &WinCoinBurst::rewardText);
        t.Field("animationType", &WinCoinBurst::animationType);
        t.Field("delay", &WinCoinBurst::delay).Min(0).Duration();
    }

    // --- for tests and tools
    bool burstStarted() const { return _started; }
    // The last coin of the burst has reached the counter.
    bool burstLanded() const { return _landed; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Burst();

    Tween _wait;
    bool _started = false;
    bool _landed = false;
};
