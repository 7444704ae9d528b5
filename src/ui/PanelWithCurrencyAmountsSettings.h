/*
 * Holds the tunable numbers of the label pop, the counter, the icon's reaction and the burst of
 * flying icons, with no logic of its own. Each member starts with a usable default, and the field
 * table at the end names every one for the content data and puts limits on the numeric ones. A new
 * setting needs both a member and an entry in that table, or it stays at its default whatever the
 * content says.
 */
#pragma once
// Timings and sizes of the currency animations, shared by a panel's holders; a record written
// in the panel's `panelSettings`.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/tween/Ease.h"

struct PanelWithCurrencyAmountsSettings {
    // --- the label's pop
    float textScaleIncreaseAmount = 1.1f;
    float textAnimDurationScaleUp = 0.3f;
    // With the defaults a normal pop takes 0.3 s up, 0.25 s of waiting and 0.15 s back, 0.7 s in
    // all.
    float textAnimDurationScaleDown = 0.15f;
    Color textIncreaseColor{0, 1, 0, 1};
    Color textDecreaseColor{1, 0, 0, 1};
    // Counter mode: seconds of the count.
    float countDuration = 1.0f;
    // --- the holder's icon when a flying icon arrives
    float imageScaleIncreaseAmount = 1.1f;
    float imageAnimationDuration = 0.3f;
    // Normal mode: pause between the pop up and the return.
    float waitingDurationBeforeAmountChangeOnNormalAnim = 0.25f;
    // --- the burst of flying icons
    int flyingCurrencyAmountToBeCreated = 15;
    float randomPositionRadius = 250.0f;
    float randomPositionMoveDuration = 0.7f;
    // The shortest and longest delay, in seconds, before an icon sets off. With the defaults the
    // slowest icon ends its spread after 0.15 + 0.7 = 0.85 s.
    Vec2 randomPositionMoveDelayRange{0.01f, 0.15f};
    float currencyImagePositionMoveDuration = 0.6f;
    // The same kind of range for the flight to the holder's icon: at most 0.15 + 0.6 = 0.75 s with
    // the defaults.
    Vec2 currencyImagePositionMoveDelayRange{0.01f, 0.15f};
    float flyingCurrencyImageReachScale = 1.0f;
    Ease movingEase = Ease::InOutSine;

    TL_RECORD_FIELDS(PanelWithCurrencyAmountsSettings, t) {
        using S = PanelWithCurrencyAmountsSettings;
        // The pop scales must be above zero, while durations may be exactly zero.
        t.Field("textScaleIncreaseAmount", &S::textScaleIncreaseAmount).Above(0).Ratio();
        t.Field("textAnimDurationScaleUp", &S::textAnimDurationScaleUp).Min(0).Duration();
        t.Field("textAnimDurationScaleDown", &S::textAnimDurationScaleDown).Min(0).Duration();
        t.Field("textIncreaseColor", &S::textIncreaseColor);
        t.Field("textDecreaseColor", &S::textDecreaseColor);
        t.Field("countDuration", &S::countDuration).Min(0).Duration();
        t.Field("imageScaleIncreaseAmount", &S::imageScaleIncreaseAmount).Above(0).Ratio();
        t.Field("imageAnimationDuration", &S::imageAnimationDuration).Min(0).Duration();
        t.Field("waitingDurationBeforeAmountChangeOnNormalAnim",
                &S::waitingDurationBeforeAmountChangeOnNormalAnim)
            .Min(0)
            .Duration();
        // At least one icon, because it is the arrival of icons that sets off the label animation;
        // the upper bound limits how many objects one burst creates.
        t.Field("flyingCurrencyAmountToBeCreated", &S::flyingCurrencyAmountToBeCreated)
            .Range(1, 200);
        t.Field("randomPositionRadius", &S::randomPositionRadius).Min(0).Size();
        t.Field("randomPositionMoveDuration", &S::randomPositionMoveDuration).Min(0).Duration();
        t.Field("randomPositionMoveDelayRange", &S::randomPositionMoveDelayRange).Min(0).Duration();
        t.Field("currencyImagePositionMoveDuration", &S::currencyImagePositionMoveDuration)
            .Min(0)
            .Duration();
        t.Field("currencyImagePositionMoveDelayRange", &S::currencyImagePositionMoveDelayRange)
            .Min(0)
            .Duration();
        t.Field("flyingCurrencyImageReachScale", &S::flyingCurrencyImageReachScale).Min(0).Ratio();
        t.Field("movingEase", &S::movingEase);
    }
};
