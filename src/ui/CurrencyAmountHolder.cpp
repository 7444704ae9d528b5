/*
 * Shows a currency amount as text and animates its changes. The text itself is the stored amount:
 * CurrentAmount parses it, and Animate compares that with the target to choose the colour and the
 * start of the count. Both public animations run through Animate, which drives one sequence and,
 * when counting, a separate counter tween. OnCreated must have captured the resting colour before
 * either is used, since animations and resets return to it.
 */
#include "ui/CurrencyAmountHolder.h"

#include <charconv>
#include <cmath>
#include <string>

#include "game/RequiredReferences.h"
#include "platform/ui/RectTransform.h"

void CurrencyAmountHolder::CheckContent(FieldContext& context) const {
    RequiredReferences::Check(context,
                              {{"currencyAmountText", static_cast<bool>(currencyAmountText)},
                               {"currencyImage", static_cast<bool>(currencyImage)},
                               {"flyingCurrencyPrefab", static_cast<bool>(flyingCurrencyPrefab)}},
                              "the currency animations use it");
}

void CurrencyAmountHolder::OnCreated() {
    if (currencyAmountText) {
        _currencyAmountTextInitialColor = currencyAmountText->color;
        const Vec2 p = currencyAmountText->rectTransform()->anchoredPosition();
        _currencyAmountTextInitialPosition = {p.x, p.y, 0.0f};
    }
    _isInitialized = true;
}

// The tween callbacks hold raw pointers to this holder and its label, so they must not outlive it.
void CurrencyAmountHolder::OnDestroyed() {
    _currencyAmountTextIncreaseDecreaseSequence.Kill();
    _counter.Kill();
}

int CurrencyAmountHolder::CurrentAmount() const {
    if (!currencyAmountText)
        return 0;
    const std::string& text = currencyAmountText->text;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "120" gives 120, while "1,200", which
    // stops parsing at the comma, and an empty text give 0.
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

void CurrencyAmountHolder::UpdateCurrencyAmountText(int amount) {
    if (currencyAmountText)
        currencyAmountText->text = std::to_string(amount);
}

void CurrencyAmountHolder::AnimateNormal(int finalAmount,
                                         const PanelWithCurrencyAmountsSettings& settings,
                                         Completed onAnimationCompleted) {
    Animate(false, finalAmount, settings, std::move(onAnimationCompleted));
}

void CurrencyAmountHolder::AnimateCounter(int finalAmount,
                                          const PanelWithCurrencyAmountsSettings& settings,
                                          Completed onAnimationCompleted) {
    Animate(true, finalAmount, settings, std::move(onAnimationCompleted));
}

void CurrencyAmountHolder::Animate(bool counted, int finalAmount,
                                   const PanelWithCurrencyAmountsSettings& settings,
                                   Completed onAnimationCompleted) {
    if (!currencyAmountText)
        return;
    // Read before the old tweens are killed, so an interrupted count goes on from the number on
    // screen: a count from 100 to 200 cut off at 150 by a new target of 120 runs down from 150 in
    // the decrease colour.
    const int current = CurrentAmount();
    if (current == finalAmount)
        return;
    _isAnimating = true;
    _currencyAmountTextIncreaseDecreaseSequence.Kill();
    // The counter is started from a callback and is not part of the sequence, so it needs its own
    // kill; otherwise it would go on overwriting the text.
    _counter.Kill();
    Text* label = currencyAmountText.get();
    SceneObject& labelObject = label->sceneObject();
    // Taken from the captured colour, not the label's present one, which may still be tinted by
    // the animation just stopped.
    const Color initial = _currencyAmountTextInitialColor;
    const Color towards =
        finalAmount > current ? settings.textIncreaseColor : settings.textDecreaseColor;
    auto color = [label] { return label->color; };
    auto setColor = [label](Color c) { label->color = c; };
    const float up = settings.textAnimDurationScaleUp;
    const float down = settings.textAnimDurationScaleDown;
    Sequence s = Sequence::Create();
    s.Append(Tween::Scale(labelObject, settings.textScaleIncreaseAmount, up));
    s.Join(Tween::To(color, setColor, towards, up).SetTarget(*label));
    if (counted) {
        const float duration = settings.countDuration;
        // Counting starts once the scale-up has ended. The fraction is cut off at each step, so
        // 12.9 shows as 12.
        s.AppendCallback([this, label, current, finalAmount, duration] {
            _counter = Tween::Value(
                           static_cast<float>(current), static_cast<float>(finalAmount), duration,
                           [label](float v) { label->text = std::to_string(static_cast<int>(v)); })
                           .SetTarget(*label);
        });
        // The sequence does not wait for the separate counter, so an interval of the same length
        // holds back the scale-down until the count is done.
        s.AppendInterval(duration);
    } else {
        // The new number appears as soon as the scale-up ends; the wait after it keeps the
        // enlarged, tinted text up before it shrinks back.
        s.AppendCallback([this, finalAmount] { UpdateCurrencyAmountText(finalAmount); });
        s.AppendInterval(settings.waitingDurationBeforeAmountChangeOnNormalAnim);
    }
    s.Append(Tween::Scale(labelObject, 1.0f, down));
    s.Join(Tween::To(color, setColor, initial, down).SetTarget(*label));
    s.SetTarget(*this).OnComplete([this, done = std::move(onAnimationCompleted)] {
        if (done)
            done(holderID, false);
        _isAnimating = false;
    });
    _currencyAmountTextIncreaseDecreaseSequence = s;
}

void CurrencyAmountHolder::AnimateCurrencyImage(const PanelWithCurrencyAmountsSettings& settings) {
    if (!currencyImage)
        return;
    SceneObject& icon = currencyImage->sceneObject();
    // Growing and shrinking take imageAnimationDuration each, so a setting of 0.2 gives a pulse of
    // 0.4 in all.
    Sequence::Create()
        .Append(
            Tween::Scale(icon, settings.imageScaleIncreaseAmount, settings.imageAnimationDuration))
        .Append(Tween::Scale(icon, 1.0f, settings.imageAnimationDuration))
        .SetTarget(icon);
}

void CurrencyAmountHolder::ResetCurrencyAmountHolder() {
    // Before OnCreated has run, the captured colour is not yet the label's own, and restoring it
    // would recolour the text.
    if (!_isInitialized)
        return;
    _currencyAmountTextIncreaseDecreaseSequence.Kill();
    _counter.Kill();
    if (currencyAmountText) {
        // A killed sequence may stop halfway, so scale and colour are put back by hand; the number
        // stays as it was last shown.
        currencyAmountText->sceneObject().SetLocalScale(Vec3::one());
        currencyAmountText->color = _currencyAmountTextInitialColor;
    }
    _isAnimating = false;
}

// Needs flyingCurrencyPrefab to be set. The holder keeps no reference to the copy, so the caller
// must hand it back to DestroyFlyingCurrency.
SceneObject& CurrencyAmountHolder::CreateFlyingCurrency() {
    return Instantiate(*flyingCurrencyPrefab);
}

void CurrencyAmountHolder::DestroyFlyingCurrency(SceneObject& icon) {
    Destroy(&icon);
}
