#pragma once
// One currency on a currency panel: its amount label and its icon. It animates a change of the
// amount on the label (a pop of scale and colour, the number set at once or counted), pops its
// icon when a flying icon arrives, and makes and removes the flying icons of a burst. Busy
// (IsAnimating) from the start of an animation until its end; the panel leaves a busy holder
// alone.

#include <functional>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/CurrencyAmountHolderID.h"
#include "ui/PanelWithCurrencyAmountsSettings.h"

class CurrencyAmountHolder : public Component {
    TL_COMPONENT(CurrencyAmountHolder)

    // Holder, and whether it ends a burst (true) or a label animation (false).
    using Completed = std::function<void(CurrencyAmountHolderID, bool)>;

    // --- designer settings
    CurrencyAmountHolderID holderID = CurrencyAmountHolderID::Coin;
    // Shows the amount as a plain integer.
    Ref<Text> currencyAmountText;
    Ref<Image> currencyImage;
    // Template of one flying icon.
    Ref<SceneObject> flyingCurrencyPrefab;

    TL_FIELDS(CurrencyAmountHolder, t) {
        t.Field("holderID", &CurrencyAmountHolder::holderID);
        t.Field("currencyAmountText", &CurrencyAmountHolder::currencyAmountText).Required();
        t.Field("currencyImage", &CurrencyAmountHolder::currencyImage).Required();
        t.Field("flyingCurrencyPrefab", &CurrencyAmountHolder::flyingCurrencyPrefab).Required();
    }
    void CheckContent(FieldContext& context) const;

    CurrencyAmountHolderID HolderID() const { return holderID; }
    Image* CurrencyImage() const { return currencyImage.get(); }
    bool IsAnimating() const { return _isAnimating; }
    void SetIsAnimating(bool value) { _isAnimating = value; }

    // --- animations
    void AnimateNormal(int finalAmount, const PanelWithCurrencyAmountsSettings& settings,
                       Completed onAnimationCompleted);
    void AnimateCounter(int finalAmount, const PanelWithCurrencyAmountsSettings& settings,
                        Completed onAnimationCompleted);
    void AnimateCurrencyImage(const PanelWithCurrencyAmountsSettings& settings);
    void UpdateCurrencyAmountText(int amount);
    // The amount the label shows; 0 when it is not a plain integer.
    int CurrentAmount() const;
    // Stops the label animation where it is and puts the label back to its own look.
    void ResetCurrencyAmountHolder();

    // --- flying icons (a subclass may pool them instead)
    virtual SceneObject& CreateFlyingCurrency();
    virtual void DestroyFlyingCurrency(SceneObject& icon);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void Animate(bool counted, int finalAmount, const PanelWithCurrencyAmountsSettings& settings,
                 Completed onAnimationCompleted);

    Sequence _currencyAmountTextIncreaseDecreaseSequence;
    Tween _counter;
    Color _currencyAmountTextInitialColor = Color::white();
    Vec3 _currencyAmountTextInitialPosition;
    bool _isAnimating = false;
    bool _isInitialized = false;
};
