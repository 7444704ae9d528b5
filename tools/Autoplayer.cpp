#include "tools/Autoplayer.h"

#include <algorithm>
#include <cmath>

#include "cart/Cart.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "crew/RailGatherer.h"
#include "game/Team.h"
#include "platform/PathMesh.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"
#include "platform/VirtualJoystick.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "rails/Rail.h"
#include "ui/EndGameFailPanel.h"
#include "ui/EndGameSuccessPanel.h"
#include "ui/TapToStartPanel.h"

namespace {
// The script's own finger numbers; a script fed beside the autoplayer numbers its from 1.
constexpr int kStickFinger = 1000;
constexpr int kTapFinger = 1001;
// Where the thumb rests: low in the middle, clear of the HUD's corners.
constexpr float kHomeX = 0.5f;
constexpr float kHomeY = 0.3f;
// Share of the stick's radius the thumb drags: a full reading, never past the rim.
constexpr float kDrag = 0.85f;
// A character of another team closer than this, carrying more, is to be kept away from.
constexpr float kThreatRadius = 4.5f;
// Rails farther than this from the miner are not worth the walk while it carries some.
constexpr float kReach = 16.0f;
// Entry points closer than this are walked round unless the miner means to board.
constexpr float kEntryClearance = 1.8f;
// Where on its cart the miner throws its rails in (the cart's own space).
constexpr Vec3 kUnloadPoint(0.0f, 0.0f, -1.2f);
// From this skill on the player boards with rails on its back and throws them in from the seat.
constexpr float kBoardEarlySkill = 0.7f;
// Seconds after a tap at which a panel still showing is tapped again.
constexpr float kTapAgainSeconds = 1.5f;
// While throwing from the seat, the cart is pushed on only with this many rails in its pile.
constexpr int kPileToPushOn = 4;
// Closer than this to a rail is standing on it; one that is not gathered within the seconds
// after is given up.
constexpr float kOnTheRail = 0.6f;
constexpr float kGiveUpOnRailSeconds = 1.0f;
// Moved less than this between thoughts while walking: stuck.
constexpr float kStuckDistance = 0.05f;
// How far ahead along the chosen way the steering aims, in metres.
constexpr float kSteerLookTarget = 4.0f;

float Yaw(Vec3 v) {
    return std::atan2(v.x, v.z);
}

bool Gatherable(TeamColor c) {
    return IsPlayerTeam(c) || c == TeamColor::Grey;
}

int StackOf(const SceneObject& character) {
    const auto* gatherer = character.GetComponent<RailGatherer>();
    return gatherer != nullptr ? gatherer->StackSize() : 0;
}

Vec2 ScreenCentre(Button& button) {
    UI::UpdateLayout();
    auto* rect = button.sceneObject().GetComponent<RectTransform>();
    if (rect == nullptr)
        return {Screen::width() * 0.5f, Screen::height() * 0.5f};
    const Rect r = rect->screenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

Button* ShownButton(const SceneObject& panel) {
    Button* b = panel.GetComponentInChildren<Button>();
    return b != nullptr && b->interactable && b->enabled() ? b : nullptr;
}
}  // namespace

Autoplayer::Autoplayer(HeadlessInput& input, Settings settings)
    : _input(input), _settings(settings), _rng(settings.seed * 0x9E3779B97F4A7C15ull + 1) {
    _settings.skill = std::clamp(_settings.skill, 0.0f, 1.0f);
    _rails.reserve(512);
    _cast.rails.reserve(512);
    _rivals.reserve(16);
    _entryObjects.reserve(4);
    _ignored.reserve(16);
}

float Autoplayer::Lerp(float atSkill0, float atSkill1) const {
    return atSkill0 + (atSkill1 - atSkill0) * _settings.skill;
}

float Autoplayer::Chance() {
    // splitmix64: small, and the same on every compiler.
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void Autoplayer::SceneLoaded(int /*buildIndex*/) {
    _goal = Goal::None;
    _buttonSeen = nullptr;
    _buttonSeenAt = -1.0f;
    _fingerDown = false;
    _yawLearnt = false;
    _walkedLastThought = false;
    _stuckThoughts = 0;
    _onRailSince = -1.0f;
    _ignored.clear();
    _cast.Clear();
    _nextThought = _frame;
    // How this player plays this level: a little more or less greedy and cautious than its
    // skill alone says, so that seeds play it differently at every skill.
    _loadShift = static_cast<int>(std::lround((Chance() * 2.0f - 1.0f) * Lerp(3.0f, 2.0f)));
    _cautionScale = 0.6f + 0.8f * Chance();
}

void Autoplayer::InputPoll() {
    ++_frame;
    if (_frame < _nextThought)
        return;
    // A person's reaction time: about 4 frames at best, about 16 for a beginner, never the
    // same twice.
    const float reaction = Lerp(16.0f, 4.0f) * (0.75f + 0.5f * Chance());
    _nextThought = _frame + std::max(1, static_cast<int>(std::lround(reaction)));
    Look();
    Think();
}

void Autoplayer::FindCast() {
    Cast& c = _cast;
    c.Clear();
    c.rails.reserve(512);
    for (SceneObject* o : AllSceneObjects()) {
        if (!o->alive())
            continue;
        if (Rail* rail = o->GetComponent<Rail>()) {
            c.rails.emplace_back(rail);
            continue;
        }
        if (o->CompareTag("Player") || o->CompareTag("AI"))
            c.characters.emplace_back(o);
        else if (o->CompareTag("CartEntryPoint"))
            c.entryPoints.emplace_back(o);
        if (const Team* team = o->GetComponent<Team>()) {
            if (Team::Of(*team)->isPlayerTeam()) {
                c.cart = team->cart();
                c.track = team->track();
            }
        }
        if (!c.joystick)
            c.joystick = o->GetComponent<VirtualJoystick>();
        if (auto* start = o->GetComponent<TapToStartPanel>())
            c.start = start;
        if (auto* success = o->GetComponent<EndGameSuccessPanel>())
            c.success = success;
        if (auto* fail = o->GetComponent<EndGameFailPanel>())
            c.fail = fail;
    }
    c.objectCount = AllSceneObjects().size();
}

void Autoplayer::Look() {
    // The cast changes only when objects come or go (a pool grows, a scene loads).
    if (AllSceneObjects().size() != _cast.objectCount)
        FindCast();
    View v;
    _rails.clear();
    _rivals.clear();
    _entryObjects.clear();
    for (const Ref<Rail>& ref : _cast.rails) {
        const Rail* rail = ref.get();
        if (rail != nullptr && rail->enabled() && rail->railState == Rail::RailState::collectable &&
            Gatherable(rail->teamColor) && rail->sceneObject().activeInHierarchy())
            _rails.push_back(rail->sceneObject().position());
    }
    if (Cart* cart = _cast.cart.get(); cart != nullptr && cart->isActiveAndEnabled()) {
        v.cart = cart;
        v.cartObject = &cart->sceneObject();
        // Rails still flying into the pile count: they will be there when the miner boards.
        v.cartPile = cart->railCount() + cart->railsInTheAirCount();
    }
    // The ghost still to be built, as the player sees it: a landing lays two portions and costs
    // the pile two rails (one more goes back to the pool), so a rail a portion.
    if (const SplineCoupleHandler* track = _cast.track.get())
        v.railsToLay = track->PortionsLeftToLay();
    for (const Ref<SceneObject>& ref : _cast.characters) {
        SceneObject* o = ref.get();
        if (o == nullptr || !o->activeInHierarchy())
            continue;
        if (o->CompareTag("Player")) {
            if (v.player == nullptr)
                v.player = o;
            continue;
        }
        const auto* gatherer = o->GetComponent<RailGatherer>();
        if (gatherer == nullptr || !IsPlayerTeam(gatherer->teamColor))
            _rivals.push_back({o->position(), StackOf(*o)});
    }
    // Entry points of other carts are not this miner's way in.
    for (const Ref<SceneObject>& ref : _cast.entryPoints) {
        SceneObject* o = ref.get();
        if (o != nullptr && o->activeInHierarchy() && v.cartObject != nullptr &&
            o->IsChildOf(*v.cartObject))
            _entryObjects.push_back(o);
    }
    v.joystick = _cast.joystick.get();
    if (const TapToStartPanel* start = _cast.start.get();
        start != nullptr && start->isActiveAndEnabled())
        v.startButton = ShownButton(start->sceneObject());
    if (const EndGameSuccessPanel* success = _cast.success.get();
        success != nullptr && success->sceneObject().activeInHierarchy()) {
        v.endPanelShown = true;
        v.nextButton = ShownButton(success->sceneObject());
    }
    if (const EndGameFailPanel* fail = _cast.fail.get();
        fail != nullptr && fail->sceneObject().activeInHierarchy()) {
        v.endPanelShown = true;
        if (fail->restartButton && fail->restartButton->activeInHierarchy())
            v.retryButton = fail->restartButton->GetComponent<Button>();
    }
    if (v.player != nullptr) {
        v.stack = StackOf(*v.player);
        const auto* gatherer = v.player->GetComponent<RailGatherer>();
        v.riding = (gatherer != nullptr && gatherer->inCart()) ||
                   (v.cartObject != nullptr && v.player->IsChildOf(*v.cartObject));
        if (const auto* walker = v.player->GetComponent<PlayerMovementControllerOmniDirectional>())
            v.follower = walker->playerFollower.get();
    }
    _view = v;
}

bool Autoplayer::TapWhenReady(Button* button, Goal goal) {
    if (button == nullptr)
        return false;
    _goal = goal;
    const float now = Time::realtimeSinceStartup();
    if (button != _buttonSeen) {
        _buttonSeen = button;
        // A person reads the panel first: half a second at best, over a second for a beginner.
        _buttonSeenAt = now + Lerp(1.2f, 0.45f) + Chance() * Lerp(0.6f, 0.1f);
        return true;
    }
    if (now >= _buttonSeenAt) {
        Tap(ScreenCentre(*button));
        // A panel still showing a while later did not take the tap: tap it again.
        _buttonSeenAt = now + kTapAgainSeconds;
    }
    return true;
}

void Autoplayer::Think() {
    const View& v = _view;
    if (v.endPanelShown) {
        LiftFinger();
        if (_settings.pressesEndButtons) {
            if (!TapWhenReady(v.nextButton, Goal::PressNext))
                TapWhenReady(v.retryButton, Goal::PressRetry);
        }
        return;
    }
    if (v.startButton != nullptr) {
        LiftFinger();
        TapWhenReady(v.startButton, Goal::TapToStart);
        return;
    }
    if (!_settings.playsMiner || v.player == nullptr) {
        _goal = Goal::None;
        LiftFinger();
        return;
    }
    if (v.riding) {
        _goal = Goal::Push;
        _walkedLastThought = false;
        // Now and then a beginner's thumb slips off the slider.
        if (Chance() < Lerp(0.12f, 0.0f)) {
            LiftFinger();
            return;
        }
        // Riding with rails still on the back: they go on into the cart from the seat. Pushing
        // on while the pile is nearly gone would empty it and send the cart rolling back, so a
        // good player waits for the throws to catch up.
        if (v.stack > 0 && v.cartPile < kPileToPushOn && _settings.skill >= kBoardEarlySkill) {
            LiftFinger();
            return;
        }
        HoldStick({0.0f, 1.0f});
        return;
    }
    ThinkOnFoot();
}

void Autoplayer::ThinkOnFoot() {
    const View& v = _view;
    const float now = Time::realtimeSinceStartup();
    LearnHeading();
    if (now < _hesitateUntil) {
        LiftFinger();
        return;
    }
    if (Chance() < Lerp(0.15f, 0.0f)) {
        // A beginner stops to look around.
        _hesitateUntil = now + Lerp(1.5f, 0.0f) * (0.5f + Chance());
        LiftFinger();
        return;
    }
    const Vec3 me = v.player->position();
    // A good player carries what the rest of the phase needs, so the cart need not roll back
    // for more; a beginner brings small loads.
    const int needed = v.railsToLay > 0 ? v.railsToLay - v.cartPile + 1 : 14;
    // Planning a load comes late in learning the game: a half-skilled player still brings
    // small ones.
    const float planning = _settings.skill * _settings.skill;
    const int load = std::clamp(
        static_cast<int>(std::lround(5.0f + (static_cast<float>(needed) - 5.0f) * planning)) +
            _loadShift,
        1, 60);
    Vec3 rail;
    const bool railInSight = NearestRail(me, rail);
    const bool railNear = railInSight && Vec3::Distance(me, rail) < kReach;

    if (_goal == Goal::Unload && v.stack > 0 && v.cartObject != nullptr) {
        // A good player climbs in once the pile has rails and throws the rest from the seat,
        // while the cart already lays track.
        if (_settings.skill >= kBoardEarlySkill && v.cart->railCount() > 0 &&
            !_entryObjects.empty()) {
            _goal = Goal::Board;
            Walk(NearestEntryPoint());
            return;
        }
        Walk(UnloadPoint());
        return;
    }
    if (v.stack >= load || (v.stack > 0 && !railNear)) {
        _goal = Goal::Unload;
        if (v.cartObject != nullptr)
            Walk(UnloadPoint());
        else
            LiftFinger();
        return;
    }
    const bool unloaded = _goal == Goal::Unload || _goal == Goal::Board;
    if (v.stack == 0 && v.cartPile > 0 && (unloaded || !railNear) && !_entryObjects.empty()) {
        _goal = Goal::Board;
        Walk(NearestEntryPoint());
        return;
    }
    if (railInSight) {
        // Standing on a rail that does not come up (one lying against something): a person
        // gives it up and takes another.
        if (Vec3::Distance(me, rail) < kOnTheRail) {
            if (_onRailSince < 0.0f)
                _onRailSince = now;
            if (now - _onRailSince > kGiveUpOnRailSeconds) {
                Ignore(rail, now);
                _onRailSince = -1.0f;
            }
        } else {
            _onRailSince = -1.0f;
        }
        _goal = Goal::Gather;
        Walk(rail);
        return;
    }
    _goal = Goal::None;
    LiftFinger();
}

Vec3 Autoplayer::NearestEntryPoint() const {
    const Vec3 me = _view.player->position();
    Vec3 best = _entryObjects.front()->position();
    for (const SceneObject* e : _entryObjects) {
        if (Vec3::Distance(me, e->position()) < Vec3::Distance(me, best))
            best = e->position();
    }
    return best;
}

Vec3 Autoplayer::UnloadPoint() const {
    // The back of the cart, the tub, away from the entry points at its front.
    return _view.cartObject->TransformPoint(kUnloadPoint);
}

bool Autoplayer::NearestRail(Vec3 from, Vec3& rail) const {
    float best = 1e30f;
    bool found = false;
    // A good player keeps out of the way of bigger stacks; a beginner hardly looks.
    const float caution = Lerp(0.5f, 4.0f) * _cautionScale;
    for (const Vec3& r : _rails) {
        if (Ignored(r))
            continue;
        const float score = Vec3::Distance(from, r) + caution * Threat(r);
        if (score < best) {
            best = score;
            rail = r;
            found = true;
        }
    }
    return found;
}

float Autoplayer::Threat(Vec3 at) const {
    float threat = 0.0f;
    for (const Rival& r : _rivals) {
        if (r.stack <= _view.stack)
            continue;
        const float d = Vec3::Distance(at, r.position);
        if (d < kThreatRadius)
            threat += kThreatRadius - d;
    }
    return threat;
}

void Autoplayer::Ignore(Vec3 target, float now) {
    if (_ignored.size() >= 16)
        _ignored.erase(_ignored.begin());
    _ignored.emplace_back(target, now + 4.0f);
}

bool Autoplayer::Ignored(Vec3 target) const {
    const float now = Time::realtimeSinceStartup();
    for (const auto& [at, until] : _ignored) {
        if (now < until && Vec3::Distance(at, target) < 0.5f)
            return true;
    }
    return false;
}

void Autoplayer::LearnHeading() {
    const SceneObject* player = _view.player;
    const Vec3 now = player->position();
    const Vec3 moved = Vec3(now.x - _lastPosition.x, 0.0f, now.z - _lastPosition.z);
    if (_walkedLastThought && moved.magnitude() > 0.05f) {
        // The miner faces the way it walks: the stick's heading is that turn minus the stick's.
        const Vec3 facing = player->forward();
        const Vec3 flat(facing.x, 0.0f, facing.z);
        if (flat.magnitude() > 0.5f && Vec3::Dot(flat.normalized(), moved.normalized()) > 0.8f) {
            _yaw = Yaw(flat) - std::atan2(_lastStick.x, _lastStick.y);
            _yawLearnt = true;
        }
    }
    if (!_yawLearnt) {
        // Up on the stick is away from the camera, as a person first assumes.
        if (const Camera* camera = Camera::main()) {
            const Vec3 f = camera->sceneObject().forward();
            if (std::abs(f.x) + std::abs(f.z) > 1e-4f)
                _yaw = Yaw(f);
        }
    }
    // Stuck against something while walking: step aside and give that target up for a while.
    if (_walkedLastThought && moved.magnitude() < kStuckDistance) {
        if (++_stuckThoughts >= 3) {
            _stuckThoughts = 0;
            const float t = Time::realtimeSinceStartup();
            Ignore(_target, t);
            const float side = Chance() < 0.5f ? -1.0f : 1.0f;
            _sidestep = Vec2(-_lastStick.y * side, _lastStick.x * side);
            _sidestepUntil = t + 0.5f;
        }
    } else {
        _stuckThoughts = 0;
    }
    _lastPosition = now;
    _walkedLastThought = false;
}

Vec2 Autoplayer::StickFor(Vec3 worldDirection) const {
    if (_view.follower != nullptr) {
        // The walk turns the stick by the follower's rotation: turn the way back.
        const Vec3 local = Quat::Inverse(_view.follower->rotation()) * worldDirection;
        const Vec2 flat(local.x, local.z);
        if (flat.magnitude() > 1e-3f)
            return flat.normalized();
    }
    const float angle = Yaw(worldDirection) - _yaw;
    return {std::sin(angle), std::cos(angle)};
}

void Autoplayer::Walk(Vec3 target) {
    _target = target;
    const Vec3 me = _view.player->position();
    Vec3 to(target.x - me.x, 0.0f, target.z - me.z);
    if (to.magnitude() < 1e-3f) {
        LiftFinger();
        return;
    }
    to = to.normalized();
    // Keep clear of bigger stacks on the way, more so the better the player.
    Vec3 away;
    for (const Rival& r : _rivals) {
        if (r.stack <= _view.stack)
            continue;
        Vec3 off(me.x - r.position.x, 0.0f, me.z - r.position.z);
        const float d = off.magnitude();
        if (d > 1e-3f && d < kThreatRadius)
            away = away + off.normalized() * ((kThreatRadius - d) / kThreatRadius);
    }
    // Stepping on an entry point boards the cart: a good player walks round them until it means
    // to ride.
    if (_goal != Goal::Board) {
        for (const SceneObject* entry : _entryObjects) {
            const Vec3 e = entry->position();
            Vec3 off(me.x - e.x, 0.0f, me.z - e.z);
            const float d = off.magnitude();
            if (d > 1e-3f && d < kEntryClearance)
                away = away + off.normalized() *
                                  (Lerp(0.0f, 2.0f) * (kEntryClearance - d) / kEntryClearance);
        }
    }
    Vec3 dir = to + away * Lerp(0.3f, 1.6f);
    if (dir.magnitude() < 1e-3f)
        dir = Vec3(to.z, 0.0f, -to.x);
    Vec2 stick = StickFor(SteerRound(me, dir.normalized()));
    if (Time::realtimeSinceStartup() < _sidestepUntil)
        stick = _sidestep;
    // A beginner's thumb is off by a few tens of degrees, a good player's by a few.
    const float wobble = (Chance() * 2.0f - 1.0f) * Lerp(0.6f, 0.06f);
    const float c = std::cos(wobble);
    const float s = std::sin(wobble);
    stick = Vec2(stick.x * c - stick.y * s, stick.x * s + stick.y * c);
    HoldStick(stick);
    _lastStick = stick;
    _walkedLastThought = true;
}

Vec3 Autoplayer::SteerRound(Vec3 me, Vec3 direction) {
    // A thumb walks round a crate or a gate it does not want rather than into it: the steering
    // looks a step ahead along the way chosen and turns aside when that is blocked. The cart
    // (and its entry points) are where the miner is going, so they never count as in the way.
    const SceneObject* goal = _goal == Goal::Unload || _goal == Goal::Board ? _view.cartObject
                                                                           : nullptr;
    const Vec3 steered =
        _steering.Steer(*_view.player, me, me + direction * kSteerLookTarget, goal, _view.stack);
    return steered.sqrMagnitude() > 0.5f ? steered : direction;
}

void Autoplayer::HoldStick(Vec2 direction) {
    const float radius = _view.joystick != nullptr ? _view.joystick->radius : 100.0f;
    if (!_fingerDown) {
        _fingerOrigin = Vec2(Screen::width() * kHomeX, Screen::height() * kHomeY);
        _input.AtNextFrame().TouchDown(kStickFinger, _fingerOrigin);
        _fingerDown = true;
        // The stick appears where the finger lands; the drag follows on the next frame.
        _input.Wait(1);
    } else {
        _input.AtNextFrame();
    }
    _stick = direction;
    _input.TouchMove(kStickFinger, _fingerOrigin + direction * (radius * kDrag));
}

void Autoplayer::LiftFinger() {
    if (!_fingerDown)
        return;
    _input.AtNextFrame().TouchUp(kStickFinger, _fingerOrigin + _stick * 10.0f);
    _fingerDown = false;
}

void Autoplayer::Tap(Vec2 at) {
    _input.AtNextFrame().TouchDown(kTapFinger, at).Wait(1).TouchUp(kTapFinger, at);
    ++_taps;
}
