#pragma once
// The Blue miner played by the computer, for headless proof runs (`sim --autoplay`) and for
// watching (`play --autoplay`). It plays through the doors a thumb uses: one finger on the
// floating joystick (walking, and pushing the cart with its vertical axis) and taps on the
// panels' buttons, queued into the headless input backend. It decides only from what the scene
// shows: where the collectable Blue and Grey rails lie, where its cart and the cart's entry
// points are, how many rails the cart holds, whether the miner rides, how many rails each
// character carries, and which way the camera-aligned follower turns the stick. It never calls a
// gameplay operation.
//
// A service of the game loop: in the input phase of a frame it looks at the scene and queues the
// finger of the next frame, so it reacts a frame late at best. It thinks again every few frames
// (a reaction time); `skill` 1 plays well, lower values think later, aim worse, hesitate, carry
// smaller loads and steer less around characters that carry more. Its reaction times, its aim
// and how greedy and cautious it is in a level draw from its own seeded generator, so seeds play
// differently at every skill while the game's own randomness stays the engine's.
//
// The player's behaviour, as a small state machine of goals:
//   TapToStart -> Gather (nearest Blue/Grey rail, away from bigger stacks)
//   Gather -> Unload (walk into the cart until the stack is thrown in) -> Board (an entry point)
//   Board -> Push (riding: joystick up) -> Gather once the crew is sent out again
//   any -> PressNext / PressRetry when an end panel shows its button.

#include <cstdint>
#include <vector>

#include "crew/WalkSteering.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Object.h"

class HeadlessInput;
class SceneObject;
class Cart;
class VirtualJoystick;
class Button;
class Rail;
class SplineCoupleHandler;
class TapToStartPanel;
class EndGameSuccessPanel;
class EndGameFailPanel;

class Autoplayer final : public EngineService {
public:
    struct Settings {
        // 0 (a beginner) to 1 (plays well).
        float skill = 1.0f;
        // Seeds the autoplayer's own generator: its hesitations and aim do not draw from the
        // engine's generator, so they do not change what the game itself rolls.
        uint64_t seed = 1;
        // False: the player taps the start panel once per level and then leaves the miner idle.
        bool playsMiner = true;
        // Taps Next on the success panel and Try again on the fail panel.
        bool pressesEndButtons = true;
    };

    enum class Goal : int32_t {
        None,
        TapToStart,
        Gather,
        Unload,
        Board,
        Push,
        PressNext,
        PressRetry,
    };

    Autoplayer(HeadlessInput& input, Settings settings);

    // --- inspection
    Goal goal() const { return _goal; }
    // Taps made on buttons (start, Next, Try again) since the start.
    int taps() const { return _taps; }
    const Settings& settings() const { return _settings; }

    // --- EngineService
    void InputPoll() override;
    void SceneLoaded(int buildIndex) override;

private:
    struct Rival {
        Vec3 position;
        int stack = 0;
    };
    // What one look at the scene shows.
    struct View {
        SceneObject* player = nullptr;
        Cart* cart = nullptr;
        SceneObject* cartObject = nullptr;
        // What the joystick's up is turned by when the miner walks (camera-aligned).
        const SceneObject* follower = nullptr;
        VirtualJoystick* joystick = nullptr;
        Button* startButton = nullptr;
        Button* nextButton = nullptr;
        Button* retryButton = nullptr;
        bool endPanelShown = false;
        int stack = 0;
        int cartPile = 0;
        // Rails the Blue track's current phase still needs (0: unknown).
        int railsToLay = 0;
        bool riding = false;
    };

    // What the scene holds, found when a scene loads and again when objects come or go.
    struct Cast {
        std::vector<Ref<Rail>> rails;
        std::vector<Ref<SceneObject>> characters;
        std::vector<Ref<SceneObject>> entryPoints;
        Ref<Cart> cart;
        Ref<SplineCoupleHandler> track;
        Ref<VirtualJoystick> joystick;
        Ref<TapToStartPanel> start;
        Ref<EndGameSuccessPanel> success;
        Ref<EndGameFailPanel> fail;
        size_t objectCount = 0;
        // Forgets everything, keeping the lists' room.
        void Clear() {
            rails.clear();
            characters.clear();
            entryPoints.clear();
            cart = {};
            track = {};
            joystick = {};
            start = {};
            success = {};
            fail = {};
            objectCount = 0;
        }
    };

    void FindCast();
    void Look();
    void Think();
    void ThinkOnFoot();
    bool TapWhenReady(Button* button, Goal goal);
    void Walk(Vec3 target);
    // The way to walk, `direction` turned aside round what blocks it a step ahead.
    Vec3 SteerRound(Vec3 me, Vec3 direction);
    void HoldStick(Vec2 direction);
    void LiftFinger();
    void Tap(Vec2 screenPosition);
    Vec2 StickFor(Vec3 worldDirection) const;
    void LearnHeading();
    bool NearestRail(Vec3 from, Vec3& rail) const;
    Vec3 UnloadPoint() const;
    Vec3 NearestEntryPoint() const;
    float Threat(Vec3 at) const;
    bool Ignored(Vec3 target) const;
    // Gives `target` up for a few seconds.
    void Ignore(Vec3 target, float now);
    float Chance();
    float Lerp(float atSkill0, float atSkill1) const;

    HeadlessInput& _input;
    Settings _settings;
    uint64_t _rng;

    Cast _cast;
    View _view;
    std::vector<Vec3> _rails;
    std::vector<Rival> _rivals;
    // The entry points of the Blue cart (shown while nobody rides).
    std::vector<SceneObject*> _entryObjects;
    // Targets given up after getting stuck, with the real time they may be tried again.
    std::vector<std::pair<Vec3, float>> _ignored;

    Goal _goal = Goal::None;
    int _frame = 0;
    int _nextThought = 0;
    int _taps = 0;
    // Real time at which a shown button was first seen, to tap it after a person's delay.
    float _buttonSeenAt = -1.0f;
    Button* _buttonSeen = nullptr;
    float _hesitateUntil = -1.0f;

    // The finger on the joystick.
    bool _fingerDown = false;
    Vec2 _fingerOrigin;
    Vec2 _stick;
    // Heading of the joystick's up on the ground (yaw, radians), learnt from the camera and then
    // from the way the miner turns when it walks.
    float _yaw = 0.0f;
    bool _yawLearnt = false;
    Vec3 _lastPosition;
    bool _walkedLastThought = false;
    Vec2 _lastStick;
    int _stuckThoughts = 0;
    // Real time since which the miner has stood on the rail it is after (-1: it does not).
    float _onRailSince = -1.0f;
    float _sidestepUntil = -1.0f;
    Vec2 _sidestep;
    Vec3 _target;
    WalkSteering _steering;
    // Drawn when a level loads: rails more or fewer than the skill's load, and how much more
    // or less than the skill's caution the player keeps from bigger stacks.
    int _loadShift = 0;
    float _cautionScale = 1.0f;
};
