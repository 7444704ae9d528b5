/*
 * Turns the cart's percent on the phase into thrown rails: a time and distance gate, then a check
 * of crew, pile and track, then two chained tweens whose completion callbacks carry the rail to
 * its landing. The track grows only in the last callback, so during both hops the gate still
 * measures against the old end and settingInterval is what spaces the throws. The in-flight count
 * rises once per throw and falls either at the landing or when the rail turns out to be gone after
 * the first hop.
 */
#include "cart/CartRailSetter.h"

#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/SplineCoupleHandler.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/RaceStats.h"
#include "game/Team.h"
#include "platform/PathFollower.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "rails/Rail.h"

using PeopleState = CartAttachedPeopleController::CartPeopleState;

void CartRailSetter::OnFirstRun() {
    _cart = GetComponent<Cart>();
    _cartAttachedPeopleController = GetComponent<CartAttachedPeopleController>();
    // Taken once, at first run; without a Team the reference stays empty and both the gate and
    // SetRail refuse to lay.
    if (const Team* team = Team::Of(*this))
        _splineCoupleHandler = team->track();
}

SplineCoupleHandler* CartRailSetter::splineCoupleHandler() const {
    return _splineCoupleHandler.get();
}

void CartRailSetter::CheckAndSetRail(double currentCartPercentage) {
    // _lastRailSetTime starts at 0, so even the first laying waits until the clock has reached
    // settingInterval.
    if (Time::time() < _lastRailSetTime + settingInterval)
        return;
    const SplineCoupleHandler* track = _splineCoupleHandler.get();
    if (track != nullptr &&
        static_cast<double>(track->GetRailSetPercentage()) <= currentCartPercentage)
        SetRail();
}

void CartRailSetter::SetRail() {
    Cart* cart = _cart.get();
    CartAttachedPeopleController* crew = _cartAttachedPeopleController.get();
    SplineCoupleHandler* track = _splineCoupleHandler.get();
    if (cart == nullptr || crew == nullptr || track == nullptr)
        return;
    // SettingRail counts as both aboard, so a crew still in that state from one laying does not
    // hold up the next.
    const bool bothAboard = crew->cartPeopleState == PeopleState::BothAttachedAndPushing ||
                            crew->cartPeopleState == PeopleState::SettingRail;
    if (!bothAboard || cart->IsRailStackEmpty() || track->IsSplineRailsAllSet())
        return;
    // Stamped only after the checks above have passed: a refused attempt costs no interval and is
    // tried again at the next call.
    _lastRailSetTime = Time::time();
    crew->SetRailAnimations();
    Rail* rail = cart->GetTopRailInStack();
    if (rail == nullptr)
        return;
    rail->EnableTrails();
    // A laying uses up to two rails: one flies onto the track, the other goes back at once.
    if (!cart->IsRailStackEmpty()) {
        if (Rail* spent = cart->GetTopRailInStack())
            spent->ResetAndDeSpawn();
    }
    if (IsPlayerTeam(cart->teamColor)) {
        if (VibrationManager* haptics = VibrationManager::Instance.get())
            haptics->Haptic(HapticType::MediumImpact);
        if (SoundEffectPlayer* sound = SoundEffectPlayer::Instance.get())
            sound->PlayRailSetSound();
    }
    // Fixed now: a rail thrown before the previous one landed aims at the same point.
    const PathSample landing = track->NextRailPositionOnSpline();
    const Vec3 besideFootBoy = cart->localPosOfFootBoyOnCart + Vec3(1.0f, 1.5f, 0.0f);
    ++_railsInFlight;
    // The first hop runs in local coordinates, so the rail keeps up with a moving cart until
    // JumpOntoTrack detaches it.
    Sequence::Create()
        .Append(Tween::JumpLocal(rail->sceneObject(), besideFootBoy, miniJumpPower, 1,
                                 miniJumpDuration)
                    .SetEase(miniJumpEase))
        .SetTarget(*this)
        .OnComplete([this, flying = Ref<Rail>(rail), position = landing.position,
                     rotation = landing.rotation] {
            // The rail may be gone by the end of the hop. Landed will then not run for it, so the
            // count is given back here.
            if (Rail* r = flying.get())
                JumpOntoTrack(*r, position, rotation);
            else
                --_railsInFlight;
        });
}

void CartRailSetter::JumpOntoTrack(Rail& rail, Vec3 position, Quat rotation) {
    SceneObject& railObject = rail.sceneObject();
    // Detached before the second hop: the landing point belongs to the track, and a rail still
    // parented to the cart would be carried along with it.
    railObject.SetParent(nullptr, true);
    Sequence::Create()
        .Append(Tween::Jump(railObject, position, jumpToSplinePower, 1, jumpToSplineDuration)
                    .SetEase(jumpToSplineEase))
        .Join(Tween::Rotate(railObject, rotation, jumpToSplineDuration))
        .SetTarget(*this)
        .OnComplete([this, landed = Ref<Rail>(&rail)] { Landed(landed.get()); });
}

void CartRailSetter::Landed(Rail* rail) {
    --_railsInFlight;
    if (rail != nullptr) {
        // Read before ResetAndDeSpawn below, while the rail still lies where it landed.
        const Vec3 at = rail->sceneObject().position();
        const Team* team = Team::Of(*this);
        vexoEventSystem::EventManager::Get<RailLandedOnTrack>()->Execute(
            team ? team->teamColor() : TeamColor::None, at.x, at.y, at.z);
        rail->DisableTrails(0.2f);
        rail->ResetAndDeSpawn();
    }
    // The laid track is the coloured mesh; the flying rail was only its picture.
    if (SplineCoupleHandler* track = _splineCoupleHandler.get()) {
        RaceStats::Laid(track->teamColor);
        // This can complete the phase and start the transition, so the landing's event and its
        // count in the race stats go out first.
        track->IncreaseColoredSplineExtendsByOneRail();
    }
}

void CartRailSetter::CheckContent(FieldContext& context) const {
    SceneObject& self = sceneObject();
    if (self.GetComponent<Cart>() == nullptr ||
        self.GetComponent<CartAttachedPeopleController>() == nullptr ||
        self.GetComponent<PathFollower>() == nullptr)
        context.Error("a rail setter needs Cart, CartAttachedPeopleController and a PathFollower "
                      "on its object");
}
