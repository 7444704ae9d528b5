/*
 * Looks up a currency's holder by id, passes label changes to it and runs bursts of flying icons.
 * A burst scatters icons around a start rectangle and then flies each to the holder's image, where
 * Arrived pops the image, starts the label animation at the right icon and ends the burst.
 * Animated requests for a busy holder are dropped without calling their callback. Icons and
 * callback are stored per holder id, so one currency's burst does not disturb another's.
 */
#include "ui/PanelWithCurrencyAmounts.h"

#include <cstdint>
#include <string>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "platform/ui/Messages.h"

namespace {
// CreateFlyingCurrencies is overloaded; the cast picks the version without parameters, which can
// be run from its name alone.
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<PanelWithCurrencyAmounts>(
         "AnimateCurrencyAmountText_Test",
         &PanelWithCurrencyAmounts::AnimateCurrencyAmountText_Test),
     MessageRegistry::Register<PanelWithCurrencyAmounts>(
         "CreateFlyingCurrencies", static_cast<void (PanelWithCurrencyAmounts::*)()>(
                                       &PanelWithCurrencyAmounts::CreateFlyingCurrencies)),
     true);

// Searches the enum's name table; a value that is not listed gives "?".
std::string_view NameOf(CurrencyAmountHolderID id) {
    for (const auto& [value, name] : EnumNames<CurrencyAmountHolderID>::kValues) {
        if (value == id)
            return name;
    }
    return "?";
}

// Reads a designer's range with x as the low end and y as the high end.
float RandomIn(Vec2 range) {
    return Random::Range(range.x, range.y);
}
}  // namespace

// Labels are put back on enabling, so a pop that was cut short does not show when the panel
// returns.
void PanelWithCurrencyAmounts::OnEnabled() {
    ResetPanel();
}

// Empty slots are skipped and the first match wins, so a second holder with the same id is not
// reached through this lookup. Callers must handle null.
CurrencyAmountHolder* PanelWithCurrencyAmounts::GetCurrencyAmountHolder(
    CurrencyAmountHolderID holderID) const {
    for (const Ref<CurrencyAmountHolder>& holder : currencyAmountHolders) {
        if (holder && holder->HolderID() == holderID)
            return holder.get();
    }
    return nullptr;
}

void PanelWithCurrencyAmounts::SetCurrencyAmountHolderActive(CurrencyAmountHolderID holderID,
                                                             bool active) {
    if (CurrencyAmountHolder* holder = GetCurrencyAmountHolder(holderID))
        holder->sceneObject().SetActive(active);
}

void PanelWithCurrencyAmounts::ResetPanel() {
    for (const Ref<CurrencyAmountHolder>& holder : currencyAmountHolders) {
        if (holder)
            holder->ResetCurrencyAmountHolder();
    }
}

void PanelWithCurrencyAmounts::AnimateCurrencyAmountText(CurrencyAmountHolderID holderID,
                                                         CurrencyAnimationType animType,
                                                         int finalAmount,
                                                         Completed onAnimationCompleted) {
    CurrencyAmountHolder* holder = GetCurrencyAmountHolder(holderID);
    if (holder == nullptr || holder->IsAnimating())
        return;
    // Any type other than Normal counts.
    if (animType == CurrencyAnimationType::Normal)
        holder->AnimateNormal(finalAmount, panelSettings, std::move(onAnimationCompleted));
    else
        holder->AnimateCounter(finalAmount, panelSettings, std::move(onAnimationCompleted));
}

// There is no busy test here, unlike in the animated calls: the number is written even while an
// animation runs.
void PanelWithCurrencyAmounts::SetCurrencyAmountText(CurrencyAmountHolderID holderID,
                                                     int currentCurrencyAmount) {
    if (CurrencyAmountHolder* holder = GetCurrencyAmountHolder(holderID))
        holder->UpdateCurrencyAmountText(currentCurrencyAmount);
}

void PanelWithCurrencyAmounts::CreateFlyingCurrencies(CurrencyAmountHolderID holderID,
                                                      CurrencyAnimationType animType,
                                                      int finalAmount, RectTransform& start,
                                                      Completed onAnimationCompleted) {
    CurrencyAmountHolder* holder = GetCurrencyAmountHolder(holderID);
    if (holder == nullptr || holder->IsAnimating())
        return;
    std::vector<Ref<SceneObject>>& icons = _createdFlyingCurrencies[holderID];
    // Clears what is left of this currency's previous burst; references whose icon is already gone
    // test false and are skipped.
    for (const Ref<SceneObject>& icon : icons) {
        if (icon)
            holder->DestroyFlyingCurrency(*icon);
    }
    icons.clear();
    _burstCompleted[holderID] = std::move(onAnimationCompleted);
    // Set before the first icon exists and held until Arrived ends the burst, so a second burst
    // cannot replace the list and callback in the meantime.
    holder->SetIsAnimating(true);

    const PanelWithCurrencyAmountsSettings& s = panelSettings;
    for (int i = 0; i < s.flyingCurrencyAmountToBeCreated; ++i) {
        // A point inside the unit circle, scaled below: (0.6, -0.3) with a radius of 100 gives an
        // offset of (60, -30).
        const Vec2 r = Random::insideUnitCircle();
        SceneObject& icon = holder->CreateFlyingCurrency();
        icon.SetParent(&start.sceneObject(), false);
        icon.SetLocalScale(Vec3::one());
        icon.SetLocalPosition(Vec3::zero());
        // Around the start itself: the icon is the start's child, so its own offset is not added
        // a second time.
        const Vec3 spread(r.x * s.randomPositionRadius, r.y * s.randomPositionRadius, 0.0f);
        // Taken before the icon is added, so it equals the icon's place in the list: 0 for the
        // first. Arrived depends on this numbering.
        const auto index = static_cast<uint32_t>(icons.size());
        icons.emplace_back(&icon);
        // The callbacks run only while the icon lives (its tweens die with it); the holder is
        // looked up again, in case it went in the meantime.
        SceneObject* iconPtr = &icon;
        // Each icon draws its own delay, which staggers the scatter.
        Tween::MoveLocal(icon, spread, s.randomPositionMoveDuration)
            .SetDelay(RandomIn(s.randomPositionMoveDelayRange))
            .SetEase(s.movingEase)
            .OnComplete([this, holderID, iconPtr, index, animType, finalAmount] {
                CurrencyAmountHolder* owner = GetCurrencyAmountHolder(holderID);
                if (owner == nullptr)
                    return;
                const PanelWithCurrencyAmountsSettings& settings = panelSettings;
                // Passing true keeps the icon where it is on the screen while its parent changes,
                // so the flight starts from its scattered place. The scale is then set again, as
                // the change of parent may alter it.
                iconPtr->SetParent(&owner->sceneObject(), true);
                iconPtr->SetLocalScale(Vec3::one());
                Image* target = owner->CurrencyImage();
                // Without an image the icon flies to the holder itself.
                const Vec3 to = target != nullptr ? target->sceneObject().position()
                                                  : owner->sceneObject().position();
                const float reach = settings.flyingCurrencyImageReachScale;
                // Move and scale share one duration, so the icon has its final scale just as it
                // lands.
                Sequence::Create()
                    .Append(Tween::Move(*iconPtr, to, settings.currencyImagePositionMoveDuration))
                    .Join(Tween::Scale(*iconPtr, reach, settings.currencyImagePositionMoveDuration))
                    .SetDelay(RandomIn(settings.currencyImagePositionMoveDelayRange))
                    .SetEase(settings.movingEase)
                    .SetTarget(*iconPtr)
                    .OnComplete([this, holderID, iconPtr, index, animType, finalAmount] {
                        if (CurrencyAmountHolder* arrivedAt = GetCurrencyAmountHolder(holderID))
                            Arrived(*arrivedAt, *iconPtr, index, animType, finalAmount);
                    });
            });
    }
}

void PanelWithCurrencyAmounts::Arrived(CurrencyAmountHolder& holder, SceneObject& icon,
                                       size_t index, CurrencyAnimationType animType,
                                       int finalAmount) {
    const CurrencyAmountHolderID id = holder.HolderID();
    holder.AnimateCurrencyImage(panelSettings);
    // Counting starts with icon 0, so the number runs while others are still in flight. No
    // callback is passed, because the burst reports its own completion below.
    if (animType == CurrencyAnimationType::Counter && index == 0)
        holder.AnimateCounter(finalAmount, panelSettings, nullptr);
    const std::vector<Ref<SceneObject>>& icons = _createdFlyingCurrencies[id];
    // The icon created last ends the burst: with 8 icons that is index 7. A Normal animation waits
    // for it, so the amount changes at the end.
    if (index + 1 >= icons.size()) {
        if (animType == CurrencyAnimationType::Normal)
            holder.AnimateNormal(finalAmount, panelSettings, nullptr);
        Log::Info("Fly Completed!");
        // Moved to a local first, so the running function does not depend on what the callback
        // does to the map. An empty callback is allowed.
        Completed done = std::move(_burstCompleted[id]);
        if (done)
            done(id, true);
        // Cleared only after the callback has returned, so a request for the same currency made
        // inside it still finds the holder busy.
        holder.SetIsAnimating(false);
    }
    // Comes last because the icon is in use until here. Its entry stays in the list: erasing it
    // would change the size that later indices are compared with.
    holder.DestroyFlyingCurrency(icon);
}

void PanelWithCurrencyAmounts::AnimateCurrencyAmountText_Test() {
    AnimateCurrencyAmountText(
        currencyAmountHolderIDTest, animationTypeTest, finalAmountTest,
        [this](CurrencyAmountHolderID id, bool burst) { AnimationCompleted_Test(id, burst); });
}

// Does nothing without a start rectangle, which the full version takes by reference.
void PanelWithCurrencyAmounts::CreateFlyingCurrencies() {
    if (!initialRectForFlyingCurrenciesTest)
        return;
    CreateFlyingCurrencies(
        currencyAmountHolderIDTest, animationTypeTest, finalAmountTest,
        *initialRectForFlyingCurrenciesTest,
        [this](CurrencyAmountHolderID id, bool burst) { AnimationCompleted_Test(id, burst); });
}

void PanelWithCurrencyAmounts::AnimationCompleted_Test(CurrencyAmountHolderID holderID,
                                                       bool burst) {
    // The flag follows the name directly: a finished coin burst logs "CoinTrue" at the end, a
    // label animation "CoinFalse".
    Log::Info("Currency Holder Animation Completed => " + std::string(NameOf(holderID)) +
              (burst ? "True" : "False"));
}
