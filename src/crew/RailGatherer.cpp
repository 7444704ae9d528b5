/*
 * Carries a character's rails from the ground to its cart, settles gates and fights on the way,
 * and moves the character into and out of the cart. Contacts drive most of it: staying on a rail
 * gathers it, staying at the own cart throws rails one by one, and entering a gate or a rival
 * changes the stack or knocks it down. GatheredRails is filled and emptied at its back. _inCart,
 * _cantEnterCart and fellDown block actions for a while, and the tween that lifts such a block is
 * killed before another is started. Team and cart are looked up on the first run, and cart actions
 * need them.
 */
#include "crew/RailGatherer.h"

#include <cmath>

#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/Multiplier.h"
#include "feedback/FloatingTextSpawner.h"
#include "crew/AnimationsHandler.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "events/Handler.h"
#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/FinalStandings.h"
#include "game/GameDataManager.h"
#include "game/RaceStats.h"
#include "game/Team.h"
#include "platform/CharacterController.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailPrefabsManager.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {

void PlayHaptic(HapticType type) {
    if (VibrationManager::Instance)
        VibrationManager::Instance->Haptic(type);
}

void PlayContinuousHaptic(float intensity, float sharpness, float seconds) {
    if (VibrationManager::Instance)
        VibrationManager::Instance->ContinuousHaptic(intensity, sharpness, seconds);
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------------

void RailGatherer::OnCreated() {
    _characterController = GetComponent<CharacterController>();
    // Stays null for computer characters, so later uses test both isMainPlayer and the reference.
    if (isMainPlayer)
        _movementController = GetComponent<PlayerMovementControllerOmniDirectional>();
    // Sized once so that a steady frame of gathering and throwing allocates nothing.
    GatheredRails.reserve(kStackCapacity);
    if (railsParent)
        railsParent->ReserveChildren(kStackCapacity);
}

void RailGatherer::OnEnabled() {
    SubscribeEvents();
}

void RailGatherer::OnDisabled() {
    UnsubscribeEvents();
}

void RailGatherer::OnFirstRun() {
    // Found while the character still stands in its yard: once it has jumped off its cart it is
    // a root object.
    _team = Team::Of(*this);
    if (const Team* team = _team.get())
        TeamCart = team->cart();
    _animationsHandler = GetComponentInChildren<AnimationsHandler>();
}

void RailGatherer::CheckContent(FieldContext& context) const {
    if (!isMainPlayer || !context.isSceneDocument() || Team::InDocument(*this, context) != nullptr)
        return;
    context.Error(
        "the player's character must belong to a Team (below it, or one of its members): it "
        "could never throw its rails into the cart nor climb in");
}

void RailGatherer::SubscribeEvents() {
    EventManager::Get<CartExited>()->AddListener(
        Handler<TeamColor, bool>(this, &RailGatherer::ExitCart));
    EventManager::Get<BlueTeamCantEnterCart>()->AddListener(
        Handler<float>(this, &RailGatherer::CantEnterCartForXDuration));
    // TravelToFinish is virtual, so this one registration also reaches the override in
    // AIRailGatherer, which ranks its characters in its own way.
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &RailGatherer::TravelToFinish));
    EventManager::Get<SetCameraDegrees>()->AddListener(
        Handler<float>(this, &RailGatherer::SetCameraDegreesThroughPlayerFollower));
}

void RailGatherer::UnsubscribeEvents() {
    EventManager::Get<CartExited>()->RemoveListener(
        Handler<TeamColor, bool>(this, &RailGatherer::ExitCart));
    EventManager::Get<BlueTeamCantEnterCart>()->RemoveListener(
        Handler<float>(this, &RailGatherer::CantEnterCartForXDuration));
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &RailGatherer::TravelToFinish));
    EventManager::Get<SetCameraDegrees>()->RemoveListener(
        Handler<float>(this, &RailGatherer::SetCameraDegreesThroughPlayerFollower));
}

// --- contacts ----------------------------------------------------------------------------------

void RailGatherer::OnTriggerEntered(Collider& other) {
    SceneObject& object = other.sceneObject();
    // A contact with the player counts only while this character is out of its own cart.
    if (object.CompareTag("AI") || (object.CompareTag("Player") && !_inCart)) {
        RailGatherer* gatherer = object.GetComponent<RailGatherer>();
        if (gatherer != nullptr) {
            if (gatherer->teamColor == teamColor)
                return;
            // Each side judges for itself: the smaller stack falls, equal stacks stand.
            if (StackSize() < gatherer->StackSize())
                ScatterAllRails(gatherer->teamColor);
        }
    }
    if (object.CompareTag("Multiplier")) {
        Multiplier* gate = object.GetComponent<Multiplier>();
        // Used once: a second character entering in the same step as the first finds it used.
        if (gate == nullptr || gate->used())
            return;
        RaceStats::GateUsed(teamColor);
        const int n = StackSize();
        // The gate answers with the new size, not the difference. For a stack of 7, an answer of
        // 14 adds 7 rails, while 3.5 becomes a target of 3 and takes away 4.
        const int target = GateTarget(gate->UseMultiplier(static_cast<float>(n)), n);
        if (FloatingTextSpawner::Instance)
            FloatingTextSpawner::Instance->ShowGate(sceneObject(), target - n);
        // An unchanged stack takes the second branch with 0: no rail goes, but the player still
        // feels the haptic.
        if (n < target)
            IncreaseStackByAmount(target - n);
        else
            DecreaseStackByAmount(n - target);
    }
}

// Runs again and again while the contact lasts, so what it calls must bear repetition: EnterCart
// stops at _inCart and ThrowRailToCart at its interval.
void RailGatherer::OnTriggerStaying(Collider& other) {
    SceneObject& object = other.sceneObject();
    if (object.CompareTag("Rail")) {
        Rail* rail = object.GetComponent<Rail>();
        if (rail == nullptr)
            return;
        // Grey rails are open to every team; those in a rival's colour stay where they are.
        if (rail->teamColor != TeamColor::Grey && rail->teamColor != teamColor)
            return;
        GatherRail(*rail);
        return;
    }
    if (object.CompareTag("CartEntryPoint")) {
        if (isMainPlayer && TeamCart)
            EnterCart(TeamCart->localPosOfMinerOnCart, true);
        return;
    }
    // The tag would match a rival's cart as well, so the object itself is compared.
    if (object.CompareTag("Cart") && TeamCart && &object == &TeamCart->sceneObject())
        ThrowRailToCart();
}

void RailGatherer::OnControllerHit(const ControllerHit&) {}

void RailGatherer::OnLateFrameStep() {
    if (isMainPlayer && Input::GetKeyDown(KeyCode::A))
        ScatterAllRails();
}

// --- gathering ---------------------------------------------------------------------------------

Vec3 RailGatherer::StackPosition(int n) const {
    // The plain layout is a single column: with a distance of 0.2, rail 3 sits 0.6 up.
    if (!stackBackwardsCPI)
        return Vec3(0.0f, distanceBetweenGatheredRails * static_cast<float>(n), 0.0f);
    // A height below 1 counts as 1, which keeps the division below from dividing by zero. With a
    // height of 10, rail 23 goes to row 3 of column 2, two column offsets behind the first.
    const int height = stackHeightForCPI > 0 ? stackHeightForCPI : 1;
    const int row = n % height;
    const int column = n / height;
    return Vec3(0.0f, distanceBetweenGatheredRails * static_cast<float>(row),
                -columnOffsetForCPI * static_cast<float>(column));
}

void RailGatherer::GatherRail(Rail& gatheredRail) {
    // Nothing is counted or moved unless the rail agrees, as a lasting contact may offer the same
    // rail several times.
    if (!gatheredRail.TryGather())
        return;
    RaceStats::Gathered(teamColor);
    if (gatheredRail.teamColor == TeamColor::Grey)
        gatheredRail.ChangeRailColor(teamColor, true);
    gatheredRail.EnableTrails();
    if (isMainPlayer) {
        PlayHaptic(HapticType::LightImpact);
        if (SoundEffectPlayer::Instance)
            SoundEffectPlayer::Instance->PlayRailGatherSound();
    }
    SceneObject* holder = railsParent.get();
    // Parented before the jump, because StackPosition gives offsets within the holder.
    gatheredRail.sceneObject().SetParent(holder, true);
    // Read before the rail is added, so the size is the new rail's index: with 4 rails held, it
    // goes to StackPosition(4), the fifth place.
    const Vec3 position = StackPosition(StackSize());
    gatheredRail.JumpToPlayerStack(position, reachedHeight, duration, ease, holder,
                                   gatherParticleOffset);
    GatheredRails.push_back(&gatheredRail);
    if (isMainPlayer) {
        CheckForTutorialAmountGathered();
        if (FloatingTextSpawner::Instance)
            FloatingTextSpawner::Instance->ShowGather(sceneObject());
    }
}

void RailGatherer::ThrowRailToCart() {
    // At most one rail leaves per cartRailThrowInterval, however often the contact calls. With an
    // interval of 0.1 s, a stack of 20 needs at least 1.9 s.
    if (Time::time() < _lastThrownTime + cartRailThrowInterval || GatheredRails.empty())
        return;
    _lastThrownTime = Time::time();
    // Raised for each rail a miner throws, and it brings the team's foot boy along with its own
    // load. A foot boy's throws raise nothing.
    if (!isFootBoy)
        EventManager::Get<AITravelToCart>()->Execute(teamColor);
    // Last gathered, first thrown. The entry is popped even if its rail no longer exists, so a
    // lost rail cannot block those beneath it.
    Ref<Rail> rail = GatheredRails.back();
    GatheredRails.pop_back();
    if (isMainPlayer) {
        if (SoundEffectPlayer::Instance)
            SoundEffectPlayer::Instance->PlayRailToCartSound();
        PlayHaptic(HapticType::SoftImpact);
    }
    if (rail && TeamCart)
        TeamCart->ReceiveRail(*rail);
}

CartAttachedPeopleController* RailGatherer::TeamCrew() const {
    if (!TeamCart)
        return nullptr;
    // A crew set on the cart wins over one found on the cart's object. Both may be missing, so
    // callers test for null.
    if (TeamCart->cartAttachedPeopleController)
        return TeamCart->cartAttachedPeopleController.get();
    return TeamCart->GetComponent<CartAttachedPeopleController>();
}

void RailGatherer::EnterCart(Vec3 localPosOnCart, bool executeEvent) {
    if (_inCart || _cantEnterCart || !TeamCart)
        return;
    // The cart is asked only once the character's own conditions hold, and a refusal returns
    // before anything here has changed.
    if (isMainPlayer && !TeamCart->TryCartEntry())
        return;
    if (isTutorial && !tutorialCartEnterEventSent) {
        tutorialCartEnterEventSent = true;
        EventManager::Get<TutorialWaitForArrow>()->Execute();
    }
    if (isMainPlayer && isTutorial && !tutorialCartEnterEventSentSecondTime) {
        tutorialCartEnterEventSentSecondTime = true;
        EventManager::Get<TutorialCartArrow>()->Execute();
    }
    SceneObject& self = sceneObject();
    SceneObject& cart = TeamCart->sceneObject();
    // Parented before the jump, whose target is local to the cart: the landing place moves along
    // with a rolling cart.
    self.SetParent(&cart, true);
    // A foot boy ends up facing the way the cart faces, a miner the opposite way.
    const Quat finalRotation = Quat::Euler(Vec3(0.0f, isFootBoy ? 0.0f : 180.0f, 0.0f));
    const Vec3 cartPosition = cart.position();
    self.LookAt(Vec3(cartPosition.x + localPosOnCart.x, self.localPosition().y,
                     cartPosition.z + localPosOnCart.z));
    // An exit jump still running must go: its completion would take the character off the cart it
    // is entering.
    _jumpTween.Kill();
    _jumpTween = Tween::JumpLocal(self, localPosOnCart, enterCartJumpPower, 1,
                                  GameDataManager::Tuning().EnterCartDuration())
                     .SetEase(enterCartEase)
                     .OnComplete([this, finalRotation] {
                         Tween::RotateLocal(sceneObject(), finalRotation, 0.35f);
                     })
                     .SetTarget(*this);
    if (_animationsHandler)
        _animationsHandler->ToJump();
    if (CartAttachedPeopleController* crew = TeamCrew()) {
        if (isFootBoy)
            crew->AttachFootBoy(*this);
        else
            crew->AttachMiner(*this);
    }
    if (isFootBoy && IsPlayerTeam(teamColor))
        EventManager::Get<BlueFootBoyEnteredCart>()->Execute();
    // Set before AIToCart and CartEntered go out, so a listener that leads back to EnterCart finds
    // the character already in.
    _inCart = true;
    EventManager::Get<AIToCart>()->Execute(teamColor);
    // For the player's team this event also takes the joystick away.
    if (executeEvent)
        EventManager::Get<CartEntered>()->Execute(teamColor);
}

void RailGatherer::ExitCart(TeamColor color, bool isRightSide) {
    (void)isRightSide;
    // The event reaches the gatherers of all teams; other teams and characters not riding drop out
    // here.
    if (color != teamColor || !_inCart || !TeamCart)
        return;
    SceneObject& self = sceneObject();
    SceneObject& cart = TeamCart->sceneObject();
    // Foot boy and miner land on opposite sides of the cart, 2 and 3.5 out in its own space, so
    // they do not come down on each other.
    const Vec3 localLanding(isFootBoy ? -2.0f : 3.5f, 0.0f, -exitLandingBackwardsOffsetMultiplier);
    // A world point fixed at take-off: unlike the target of the jump in, it does not follow the
    // cart.
    const Vec3 landing = cart.TransformPoint(localLanding);
    self.LookAt(Vec3(landing.x, self.position().y, landing.z));
    _jumpTween.Kill();
    _jumpTween = Tween::Jump(self, landing, enterCartJumpPower, 1,
                             GameDataManager::Tuning().EnterCartDuration())
                     .SetEase(exitCartEase)
                     .OnComplete([this] { sceneObject().SetParent(nullptr, true); })
                     .SetTarget(*this);
    if (_animationsHandler)
        _animationsHandler->ToJump();
    if (CartAttachedPeopleController* crew = TeamCrew()) {
        if (isFootBoy)
            crew->DetachFootBoy();
        else
            crew->DetachMiner();
    }
    if (isFootBoy && IsPlayerTeam(teamColor))
        EventManager::Get<BlueFootBoyExitedCart>()->Execute();
    // _inCart stays true for the length of the jump, so touching the entry point on the way out
    // does not put the character straight back in.
    _inCartResetTween.Kill();
    _inCartResetTween =
        Tween::DelayedCall(
            GameDataManager::Tuning().EnterCartDuration(), [this] { _inCart = false; }, true)
            .SetTarget(*this);
    // The player's exit is what calls the computer characters of its team out of the cart.
    if (isMainPlayer)
        EventManager::Get<AILeaveCart>()->Execute(teamColor);
}

// --- fights and gates --------------------------------------------------------------------------

void RailGatherer::ScatterAllRails(TeamColor knockedDownBy) {
    // One fall at a time: a character that is down cannot be knocked down again until it gets up
    // or is placed on the podium.
    if (fellDown)
        return;
    RaceStats::Fell(teamColor, knockedDownBy);
    if (isMainPlayer)
        PlayHaptic(HapticType::HeavyImpact);
    const Vec3 at = sceneObject().position();
    // Sent before the loop below empties the stack, because it reports the size that was lost.
    EventManager::Get<StackScattered>()->Execute(teamColor, StackSize(), at.x, at.y, at.z);
    while (!GatheredRails.empty()) {
        Ref<Rail> rail = GatheredRails.back();
        GatheredRails.pop_back();
        if (rail)
            rail->RailScatter();
    }
    // An empty stack falls as well, since 0 loses to any larger stack.
    FallDown();
}

void RailGatherer::FallDown() {
    fellDown = true;
    if (_animationsHandler)
        _animationsHandler->ToFallDownBackwards();
    if (isMainPlayer && _movementController) {
        _movementController->takingInput = false;
        _movementController->StopMoving();
    }
    SceneObject& self = sceneObject();
    // From (0, 0, 10), upright and facing +z, the fall ends at (0, 0.5, 6).
    const Vec3 target = self.position() - self.forward() * 4.0f + self.up() * 0.5f;
    const float fallDuration = GameDataManager::Tuning().CharacterFallDuration();
    _fallTween.Kill();
    _fallTween = Tween::Jump(self, target, 4.0f, 1, fallDuration).SetEase(Ease::OutSine);
    _getUpTween.Kill();
    // Waits as long as the fall lasts, so the character gets up where it lands.
    _getUpTween = Tween::DelayedCall(fallDuration, [this] {
                      if (!fellDown)
                          return;
                      fellDown = false;
                      if (_animationsHandler)
                          _animationsHandler->ToRun();
                      // A rider gets no joystick back here; the cart exit returns it after a delay
                      // of its own.
                      if (isMainPlayer && _movementController && !_inCart)
                          _movementController->EnableInputAfterFall();
                  }).SetTarget(*this);
}

int RailGatherer::GateTarget(float gateResult, int currentSize) {
    // Infinity and NaN leave the stack as it is; converting them to int would be undefined.
    if (!std::isfinite(gateResult))
        return currentSize;
    // Fractions are dropped: 7.9 gives 7, and any result below 1, negative ones included, empties
    // the stack.
    const float truncated = std::trunc(gateResult);
    if (truncated <= 0.0f)
        return 0;
    // Far more rails than a level holds, yet a bound: every rail beyond a pool's copies is a new
    // copy made on the spot.
    constexpr float kMostRails = 100000.0f;
    return static_cast<int>(truncated < kMostRails ? truncated : kMostRails);
}

void RailGatherer::IncreaseStackByAmount(int amount) {
    if (isMainPlayer)
        PlayContinuousHaptic(0.55f, 0.75f, 0.3f);
    if (!PoolManager::Instance || !RailPrefabsManager::Instance)
        return;
    const Pools::Types pool = RailPrefabsManager::Instance->GetRailPoolType(teamColor);
    const Vec3 at = sceneObject().position();
    // The rails are spawned at the character, not pushed onto GatheredRails. They join the stack
    // through contact and GatherRail like any other rail, so the stack has not yet grown by the
    // full amount when this loop ends.
    for (int i = 0; i < amount; ++i)
        PoolManager::Instance->Spawn(pool, at, Quat::identity());
}

void RailGatherer::DecreaseStackByAmount(int amount) {
    if (isMainPlayer)
        PlayContinuousHaptic(0.8f, 0.28f, 0.4f);
    // Ends early when the stack runs out: asked for 5 with 3 held, it removes 3.
    for (int i = 0; i < amount && !GatheredRails.empty(); ++i) {
        Ref<Rail> rail = GatheredRails.back();
        GatheredRails.pop_back();
        if (rail)
            rail->ResetAndDeSpawn();
    }
}

// --- events and the end ------------------------------------------------------------------------

void RailGatherer::CantEnterCartForXDuration(float cantEnterDuration) {
    if (!IsPlayerTeam(teamColor))
        return;
    _cantEnterCart = true;
    // A new ban replaces the old one instead of adding to it: 3 s given 1 s into a ban of 5 s ends
    // it 4 s after the first began.
    _cantEnterTween.Kill();
    _cantEnterTween =
        Tween::DelayedCall(cantEnterDuration, [this] { _cantEnterCart = false; }).SetTarget(*this);
}

void RailGatherer::SetCameraDegreesThroughPlayerFollower(float degrees) {
    if (!isMainPlayer)
        return;
    // Move reads this object's rotation for each step, so turning it also turns what the
    // joystick's directions mean, gradually over the half second.
    if (!_movementController || !_movementController->playerFollower)
        return;
    // A new heading replaces a turn still under way instead of fighting it.
    _followerTurn.Kill();
    _followerTurn =
        Tween::Rotate(*_movementController->playerFollower, Quat::Euler(0.0f, degrees, 0.0f), 0.5f)
            .SetTarget(*this);
}

void RailGatherer::TravelToFinish(TeamColor color) {
    // A cart jump still running would pull the character off the podium, and the end of an exit
    // jump would detach it from the standings.
    _jumpTween.Kill();
    TeleportToFinalLocation(color == teamColor ? 1 : 2);
}

void RailGatherer::TeleportToFinalLocation(int ranking) {
    // A fall under way would carry the character off its podium spot, and its getting up would
    // hand the joystick back under the end panel.
    _fallTween.Kill();
    _getUpTween.Kill();
    // Cleared by hand, because the tween that would have done it has just been killed.
    fellDown = false;
    FinalStandings* standings = FinalStandings::Instance.get();
    if (standings == nullptr)
        return;
    const auto& locations = standings->GetStandingLocations();
    // Ranks start at 1 and the list at 0. With a rank out of range or an empty place, the
    // character stays where it is, its fall already cancelled.
    if (ranking < 1 || ranking > static_cast<int>(locations.size()) || !locations[ranking - 1])
        return;
    SceneObject& self = sceneObject();
    self.SetParent(&standings->sceneObject(), true);
    Vec3 spot = locations[ranking - 1]->position();
    // Keeps the foot boy from standing inside the miner that is sent to the same place.
    if (isFootBoy)
        spot = spot + Vec3(1.0f, 0.0f, 1.0f);
    self.SetPosition(spot);
    // Comes after the parenting, since the half turn is relative to the standings object.
    self.SetLocalEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
    if (_animationsHandler)
        _animationsHandler->ToIdle();
}

bool RailGatherer::CheckForTutorialAmountGathered() {
    // At least, not exactly: a gate can take the stack past the amount in one step.
    if (StackSize() < tutorialGatherAmount)
        return false;
    // The event goes out once, and only in the tutorial, whereas the return value reports the
    // amount as reached every time.
    if (!tutorialCapacityMaxEventSent && isTutorial) {
        tutorialCapacityMaxEventSent = true;
        EventManager::Get<TutorialCartArrow>()->Execute();
    }
    return true;
}
