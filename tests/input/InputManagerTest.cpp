// The input manager's five callbacks from scripted touches and mouse presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/InputManager.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/headless/HeadlessInput.h"

namespace {

using vexoEventSystem::Handler;

// Subscribes to every callback and writes what it hears.
struct Listener {
    // Lines in the order the callbacks came, so one comparison checks both the calls and their
    // order.
    std::vector<std::string> heard;
    void ClickStart(Vec3 p) { heard.push_back("start " + Text(p)); }
    void PointerMove(Vec3 delta, Vec3 p) { heard.push_back("move " + Text(delta) + " " + Text(p)); }
    void Joystick(Vec2 d) { heard.push_back("stick " + Text({d.x, d.y, 0})); }
    void ClickEnd(Vec3 p) { heard.push_back("end " + Text(p)); }
    void Swipe(Vec3 s) { heard.push_back("swipe " + Text(s)); }
    // Only x and y are written, and %g drops trailing zeros, so 50 gives "50" and half a stick
    // gives "0.5". The expected strings in the tests depend on this format.
    static std::string Text(Vec3 v) {
        char s[64];
        std::snprintf(s, sizeof s, "%g,%g", static_cast<double>(v.x), static_cast<double>(v.y));
        return s;
    }
    // The callbacks are static members of InputManager, so subscribing needs no manager yet; this
    // runs before the fixture loads its scene.
    Listener() {
        InputManager::OnClickStart.Subscribe(Handler<Vec3>(this, &Listener::ClickStart));
        InputManager::OnPointerMove.Subscribe(Handler<Vec3, Vec3>(this, &Listener::PointerMove));
        InputManager::OnJoystickMove.Subscribe(Handler<Vec2>(this, &Listener::Joystick));
        InputManager::OnClickEnd.Subscribe(Handler<Vec3>(this, &Listener::ClickEnd));
        InputManager::OnSwipe.Subscribe(Handler<Vec3>(this, &Listener::Swipe));
    }
    // The static callbacks outlive this object and would call into a dead listener if a handler
    // stayed. Each handler is built again from the same object and method, so removal relies on
    // the two comparing equal.
    ~Listener() {
        InputManager::OnClickStart.Unsubscribe(Handler<Vec3>(this, &Listener::ClickStart));
        InputManager::OnPointerMove.Unsubscribe(Handler<Vec3, Vec3>(this, &Listener::PointerMove));
        InputManager::OnJoystickMove.Unsubscribe(Handler<Vec2>(this, &Listener::Joystick));
        InputManager::OnClickEnd.Unsubscribe(Handler<Vec3>(this, &Listener::ClickEnd));
        InputManager::OnSwipe.Unsubscribe(Handler<Vec3>(this, &Listener::Swipe));
    }
    // Empties the record as it returns it, so the next check sees only what came since.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

// Loads a scene with one object that holds the manager and, on request, a joystick. Tests script
// input ahead, with Wait marking the frame breaks, then run frames and compare what the listener
// took.
class InputManagerTest : public ::testing::Test {
protected:
    explicit InputManagerTest(bool withJoystick = true) {
        platform.emplace(InstallHeadlessPlatform(engine));
        engine.SetBuildList({{"Input", [this, withJoystick] {
                                  SceneObject& o = SceneObject::Create("Input");
                                  InputManager& m = o.AddComponent<InputManager>();
                                  if (withJoystick) {
                                      stick = &o.AddComponent<VirtualJoystick>();
                                      // A radius of 100 makes the stick value the drag in
                                      // hundredths: a drag of 50 gives 0.5. With no dead zone,
                                      // even the drag of 10 in the mouse test comes through, as
                                      // 0.1.
                                      stick->radius = 100;
                                      stick->deadZone = 0;
                                      m.joystick = stick;
                                  }
                                  manager = &m;
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    HeadlessInput& input() { return platform->input; }

    Engine engine;
    std::optional<HeadlessPlatform> platform;
    InputManager* manager = nullptr;
    VirtualJoystick* stick = nullptr;
    // Declared last, so it is destroyed first and unsubscribes while the engine and the scene
    // still exist.
    Listener listener;
};

TEST_F(InputManagerTest, ATouchStartsOnlyOnItsFirstFrameThenMovesAndEndsWithoutAFinalDirection) {
    input()
        .TouchDown(1, {100, 100})
        .Wait()
        .TouchMove(1, {150, 100})
        .Wait()
        .Wait()
        .TouchUp(1, {150, 100});
    engine.RunFrames(1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"start 100,100"}));
    engine.RunFrames(1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"move 50,0 150,100", "stick 0.5,0"}));
    engine.RunFrames(1);  // held still: a zero delta and the same direction
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"move 0,0 150,100", "stick 0.5,0"}));
    engine.RunFrames(1);
    // The swipe is the release point minus the start point, 150 - 100 = 50, and comes after the
    // end callback. No move or stick line precedes them in this frame.
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"end 150,100", "swipe 50,0"}));
    engine.RunFrames(2);
    EXPECT_TRUE(listener.Take().empty());
    // A release resets the position to zero; a canceled touch leaves it, as a later test shows.
    EXPECT_EQ(manager->pointerPosition, Vec3::zero());
}

TEST_F(InputManagerTest, AMousePressAlsoMovesOnItsFirstFrameWithAZeroDelta) {
    input().PressMouse({300, 200}).Wait().MoveMouse({310, 200}).Wait().ReleaseMouse();
    engine.RunFrames(1);
    EXPECT_EQ(listener.Take(),
              (std::vector<std::string>{"start 300,200", "move 0,0 300,200", "stick 0,0"}));
    engine.RunFrames(1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"move 10,0 310,200", "stick 0.1,0"}));
    engine.RunFrames(1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"end 310,200", "swipe 10,0"}));
}

TEST_F(InputManagerTest, ASwipeIsAReleaseStrictlyFartherThanTheThreshold) {
    struct Case {
        float distance;
        bool swipe;
    };
    // At a distance of exactly 1 there is no swipe; 1.01 is enough. Both cases use the same
    // manager, so the second also shows that a new touch starts afresh.
    for (const Case c : {Case{1.0f, false}, Case{1.01f, true}}) {
        input().TouchDown(1, {100, 100}).Wait().TouchUp(1, {100 + c.distance, 100});
        engine.RunFrames(3);
        const auto heard = listener.Take();
        const bool swiped = !heard.empty() && heard.back().rfind("swipe", 0) == 0;
        EXPECT_EQ(swiped, c.swipe) << c.distance;
    }
}

TEST_F(InputManagerTest, OnlyTheFirstFingerIsFollowedAndACanceledTouchNeverEnds) {
    // The second finger stays at 400,400, a value the first does not have, so "400" in a line
    // would betray it.
    input().TouchDown(1, {100, 100}).Wait().TouchDown(2, {400, 400}).Wait().TouchUp(2, {400, 400});
    engine.RunFrames(3);
    for (const std::string& line : listener.Take())
        EXPECT_EQ(line.find("400"), std::string::npos) << line;
    input().TouchCancel(1);
    engine.RunFrames(2);
    for (const std::string& line : listener.Take())
        EXPECT_EQ(line.rfind("end", 0), std::string::npos) << line;
    EXPECT_EQ(manager->pointerPosition, Vec3(100, 100, 0));
}

TEST_F(InputManagerTest, ASecondManagerRemovesItsObjectAndTheFirstKeepsWorking) {
    SceneObject& object = SceneObject::Create("Second");
    // Ref turns false once its object is destroyed, which a plain reference could not show.
    const Ref<SceneObject> second = &object;
    object.AddComponent<InputManager>();
    engine.RunFrames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(InputManager::Instance.get(), manager);
    input().TouchDown(1, {5, 5});
    engine.RunFrames(1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"start 5,5"}));
}

class InputManagerWithoutJoystick : public InputManagerTest {
protected:
    InputManagerWithoutJoystick() : InputManagerTest(false) {}
};

TEST_F(InputManagerWithoutJoystick, HoldingMovesThePointerButRaisesNoJoystickCallback) {
    input().TouchDown(1, {100, 100}).Wait().TouchMove(1, {120, 100});
    engine.RunFrames(2);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"start 100,100", "move 20,0 120,100"}));
}

}  // namespace
