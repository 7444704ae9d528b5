#pragma once
// A panel that shows currency amounts and animates their changes: on the label alone, or with a
// burst of flying icons that spread around a start point, fly into the holder's icon and then
// set off the label animation. Nothing in the game asks for one yet; the test operations, bound
// to controls in a scene, play one with the test fields.

#include <functional>
#include <map>
#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/ui/RectTransform.h"
#include "ui/CurrencyAmountHolder.h"
#include "ui/CurrencyAnimationType.h"
#include "ui/Panel.h"
#include "ui/PanelWithCurrencyAmountsSettings.h"

class PanelWithCurrencyAmounts : public Panel {
    TL_COMPONENT(PanelWithCurrencyAmounts)

    using Completed = CurrencyAmountHolder::Completed;

    // --- designer settings
    std::vector<Ref<CurrencyAmountHolder>> currencyAmountHolders;
    PanelWithCurrencyAmountsSettings panelSettings;
    // Arguments of the test operations.
    CurrencyAmountHolderID currencyAmountHolderIDTest = CurrencyAmountHolderID::Coin;
    CurrencyAnimationType animationTypeTest = CurrencyAnimationType::Normal;
    int finalAmountTest = 0;
    Ref<RectTransform> initialRectForFlyingCurrenciesTest;

    TL_FIELDS(PanelWithCurrencyAmounts, t) {
        AddPanelFields(t);
        t.Field("currencyAmountHolders", &PanelWithCurrencyAmounts::currencyAmountHolders);
        t.Field("panelSettings", &PanelWithCurrencyAmounts::panelSettings);
        t.Field("currencyAmountHolderIDTest",
                &PanelWithCurrencyAmounts::currencyAmountHolderIDTest);
        t.Field("animationTypeTest", &PanelWithCurrencyAmounts::animationTypeTest);
        t.Field("finalAmountTest", &PanelWithCurrencyAmounts::finalAmountTest);
        t.Field("initialRectForFlyingCurrenciesTest",
                &PanelWithCurrencyAmounts::initialRectForFlyingCurrenciesTest);
    }

    // --- amounts; a holder id no holder carries does nothing
    void AnimateCurrencyAmountText(CurrencyAmountHolderID holderID, CurrencyAnimationType animType,
                                   int finalAmount, Completed onAnimationCompleted);
    void SetCurrencyAmountText(CurrencyAmountHolderID holderID, int currentCurrencyAmount);
    // The burst: icons spread around `start`, fly into the holder's icon, then the label follows.
    void CreateFlyingCurrencies(CurrencyAmountHolderID holderID, CurrencyAnimationType animType,
                                int finalAmount, RectTransform& start,
                                Completed onAnimationCompleted);
    CurrencyAmountHolder* GetCurrencyAmountHolder(CurrencyAmountHolderID holderID) const;
    void SetCurrencyAmountHolderActive(CurrencyAmountHolderID holderID, bool active);
    void ResetPanel();
    // The icons of the last burst of a holder, in creation order (destroyed ones read null).
    const std::vector<Ref<SceneObject>>& FlyingCurrencies(CurrencyAmountHolderID holderID) {
        return _createdFlyingCurrencies[holderID];
    }

    // --- test operations (bound to controls in a scene)
    void AnimateCurrencyAmountText_Test();
    void CreateFlyingCurrencies();
    void AnimationCompleted_Test(CurrencyAmountHolderID holderID, bool burst);

protected:
    void OnEnabled() override;

private:
    void Arrived(CurrencyAmountHolder& holder, SceneObject& icon, size_t index,
                 CurrencyAnimationType animType, int finalAmount);

    std::map<CurrencyAmountHolderID, std::vector<Ref<SceneObject>>> _createdFlyingCurrencies;
    // The burst's completion per holder (one burst at a time per holder).
    std::map<CurrencyAmountHolderID, Completed> _burstCompleted;
};
