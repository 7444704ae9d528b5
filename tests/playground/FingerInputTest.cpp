// The finger-input family: the classic provider's calls from touches and the mouse, and each
// manager's inputDirection and inputSpeed for finger tracks fed through the headless input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FingerRig.h"
#include "playground/ClassicInputProvider.h"
#include "playground/ContinuousDynamicJoystickInputManager.h"
#include "playground/DirectFollowInputManager.h"
#include "playground/SmoothFollowInputManager.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace {

using FingerHandler = AInputProvider::FingerHandler;

// Drops z and prints with %g, which rounds to six significant digits and cuts trailing zeros. A
// direction of 59.99999 therefore reads "60", so the expected strings can hold round numbers.
std::string Text(Vec3 v) {
    char s[64];
    std::snprintf(s, sizeof s, "%g,%g", static_cast<double>(v.x), static_cast<double>(v.y));
    return s;
}

// Writes every call of a provider.
struct ProviderLog {
    std::vector<std::string> calls;
    void Down(Vec3 p) { calls.push_back("down " + Text(p)); }
    void Update(Vec3 p) { calls.push_back("update " + Text(p)); }
    void Up(Vec3 p) { calls.push_back("up " + Text(p)); }
    // The handlers hold this log's address, so the log must not be moved or copied elsewhere while
    // the provider can still call it.
    void Listen(AInputProvider& provider) {
        provider.OnFingerDown.Subscribe(FingerHandler(this, &ProviderLog::Down));
        provider.OnFingerUpdate.Subscribe(FingerHandler(this, &ProviderLog::Update));
        provider.OnFingerUp.Subscribe(FingerHandler(this, &ProviderLog::Up));
    }
    // Hands over the calls and leaves the list empty, so each check sees just what came since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

class ProviderTest : public ::testing::Test {
protected:
    // The lambda runs inside the rig's constructor and fills in the provider. If the pointer were
    // declared after the rig, its own nullptr initializer would run later and wipe it. The log is
    // constructed after the rig, so it can subscribe only in the constructor body.
    ProviderTest()
        : rig([this] {
              provider = &SceneObject::Create("Finger").AddComponent<ClassicInputProvider>();
          }) {
        log.Listen(*provider);
    }
    // Set while the rig builds its scene, so declared before it.
    ClassicInputProvider* provider = nullptr;
    FingerRig rig;
    ProviderLog log;
};

using Calls = std::vector<std::string>;

TEST_F(ProviderTest, ATouchGivesDownThenUpdatesThenUpOneCallAFrame) {
    rig.input()
        .TouchDown(1, {100, 200})
        .Wait()
        .TouchMove(1, {130, 200})
        .Wait()
        .Wait()
        .TouchUp(1, {140, 210});
    // Each Run() plays one frame, which takes the script up to its next Wait. The last Run(3) goes
    // past the end of the script, to show that a lifted finger produces no further calls.
    rig.Run();
    EXPECT_EQ(log.Take(), (Calls{"down 100,200"}));  // the frame of the press has no update
    rig.Run();
    EXPECT_EQ(log.Take(), (Calls{"update 130,200"}));
    rig.Run();
    EXPECT_EQ(log.Take(), (Calls{"update 130,200"}));  // held still: updates go on
    rig.Run();
    EXPECT_EQ(log.Take(), (Calls{"up 140,210"}));
    rig.Run(3);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ProviderTest, TheMouseButtonPlaysTheFingerWhenNoTouchIsDown) {
    rig.input().PressMouse({50, 60}).Wait().MoveMouse({80, 60}).Wait().ReleaseMouse();
    rig.Run(3);
    EXPECT_EQ(log.Take(), (Calls{"down 50,60", "update 80,60", "up 80,60"}));
}

// Down and up are never reported together: the press takes the first frame, and the release has to
// be held over to the second although the button is already up by then.
TEST_F(ProviderTest, APressAndReleaseInsideOneFrameGivesTheUpOnTheNextFrame) {
    rig.input().PressMouse({10, 10}).ReleaseMouse();
    rig.Run();
    EXPECT_EQ(log.Take(), (Calls{"down 10,10"}));
    rig.Run();
    EXPECT_EQ(log.Take(), (Calls{"up 10,10"}));
}

TEST_F(ProviderTest, OnlyTheFirstTouchIsFollowedAndACanceledTouchEndsTheFinger) {
    // Frame 2 brings the second touch and moves the first to 110, frame 3 lifts the second, and
    // frame 4 cancels the first. The second touch leaves no trace in the calls, and the cancel is
    // reported as an up at the first touch's last position, 110,100.
    rig.input().TouchDown(1, {100, 100}).Wait().TouchDown(2, {400, 400}).TouchMove(1, {110, 100});
    rig.input().Wait().TouchUp(2, {400, 400}).Wait().TouchCancel(1);
    rig.Run(4);
    EXPECT_EQ(log.Take(),
              (Calls{"down 100,100", "update 110,100", "update 110,100", "up 110,100"}));
}

TEST_F(ProviderTest, AFingerThatStartsOverTheUIIsIgnoredForItsWholeGestureWhenAsked) {
    // Everything above y 800 counts as UI. The first touch lands at 900 and is dragged down to
    // 300, so a check made on each frame instead of at the press would let its later part through
    // as a finger in the game.
    Input::SetPointerOverUIQuery([](Vec2 p) { return p.y > 800; });
    provider->considerFingerOverUI = true;
    // Lands on a button, drags down into the game, lifts; then a finger in the game.
    rig.input()
        .TouchDown(1, {100, 900})
        .Wait()
        .TouchMove(1, {100, 300})
        .Wait()
        .TouchUp(1, {100, 300});
    rig.input().Wait().TouchDown(1, {200, 200}).Wait().TouchUp(1, {200, 200});
    rig.Run(5);
    EXPECT_EQ(log.Take(), (Calls{"down 200,200", "up 200,200"}));

    // The same for a mouse click on a button.
    rig.input().PressMouse({100, 900}).Wait().MoveMouse({100, 300}).Wait().ReleaseMouse();
    rig.Run(3);
    EXPECT_TRUE(log.Take().empty());

    // The UI query is still installed, so this shows that the flag alone decides whether a press
    // at y 900 is reported.
    provider->considerFingerOverUI = false;
    rig.input().TouchDown(1, {100, 900}).Wait().TouchUp(1, {100, 900});
    rig.Run(2);
    EXPECT_EQ(log.Take(), (Calls{"down 100,900", "up 100,900"}));
}

TEST_F(ProviderTest, SwitchingTheProviderOffMidDragLiftsTheFinger) {
    rig.input().TouchDown(1, {100, 100}).Wait().TouchMove(1, {120, 100});
    rig.Run(2);
    log.Take();
    // No frame is run between this call and the check, so the up has to be sent from within
    // SetEnabled, with the last position seen. Without it a listener would be left with a finger
    // that never lifts.
    provider->SetEnabled(false);
    EXPECT_EQ(log.Take(), (Calls{"up 120,100"}));
}

// --- managers

enum class Step { Down, Move, Hold, Up };

// One frame of a track: what the finger does, then what the manager must report once that frame
// has run. Hold sends no input, so the touch stays down where it was.
struct TrackStep {
    Step step;
    Vec2 finger;  // where the finger is on this frame (ignored for Hold)
    Vec3 direction;
    float speed;
    bool gettingInput;
};

// One manager set-up on one screen size. The make function runs while the scene is being built, on
// an object that already has its provider, and returns the manager by its base type so that one
// loop can check them all.
struct TrackCase {
    std::string name;
    Vec2 screen;
    std::function<AInputManager&(SceneObject&)> make;
    std::vector<TrackStep> steps;
};

// Screen x maps to world x and screen y to world z; the height stays 0.
Vec3 Dir(float x, float z) {
    return {x, 0.0f, z};
}

ContinuousDynamicJoystickInputManager& Joystick(SceneObject& o, float maxDistance) {
    auto& m = o.AddComponent<ContinuousDynamicJoystickInputManager>();
    m.joystickMaxDistance = maxDistance;
    m.canGetInput = true;
    return m;
}

// Frames at 60 per second, so a per-frame distance is 60 times that per second.
std::vector<TrackCase> TrackCases() {
    // In the first case the finger jumps 250 px from the centre, which is dragged to x 650, 100 px
    // behind, so offset over maximum is 1. Going back to 700 leaves the centre alone and gives 50
    // / 100 = 0.5. Speed is the offset's length in pixels per second, 50 * 60. In the second case
    // the maximum is 200, the centre stops at 550, and x 600 gives 50 / 200 = 0.25. A release
    // clears the direction but keeps the last speed.
    return {
        {"joystick trails 100 px behind on a 1080-high screen, and its knob moves back freely",
         {1920, 1080},
         [](SceneObject& o) -> AInputManager& { return Joystick(o, 100); },
         {{Step::Down, {500, 500}, Dir(0, 0), 0, true},
          {Step::Move, {750, 500}, Dir(1, 0), 100 * 60, true},
          {Step::Move, {700, 500}, Dir(0.5f, 0), 50 * 60, true},
          {Step::Move, {650, 560}, Dir(0, 0.6f), 60 * 60, true},
          {Step::Up, {650, 560}, Dir(0, 0), 60 * 60, false}}},
        {"joystick's maximum distance doubles on a 2160-high screen",
         {1080, 2160},
         [](SceneObject& o) -> AInputManager& { return Joystick(o, 100); },
         {{Step::Down, {500, 500}, Dir(0, 0), 0, true},
          {Step::Move, {750, 500}, Dir(1, 0), 200 * 60, true},
          {Step::Move, {600, 500}, Dir(0.25f, 0), 50 * 60, true}}},
        {"joystick in pixels ignores the screen",
         {1080, 2160},
         [](SceneObject& o) -> AInputManager& {
             // With the scaling off the maximum stays 100 px: an offset of 30,40 gives 0.3,0.4 and
             // a length of 50. Scaled to this screen it would be 200 px and the result half as
             // large.
             auto& m = Joystick(o, 100);
             m.considerScreenResolution = false;
             return m;
         },
         {{Step::Down, {500, 500}, Dir(0, 0), 0, true},
          {Step::Move, {530, 540}, Dir(0.3f, 0.4f), 50 * 60, true}}},
        {"direct follow: the finger's motion in screen shares per second times sensitivity",
         {540, 960},
         [](SceneObject& o) -> AInputManager& {
             // The sensitivity is left at its default, which the expected numbers need to be 10.
             // It multiplies the direction but not the speed, hence 60 beside 6.
             auto& m = o.AddComponent<DirectFollowInputManager>();
             m.canGetInput = true;
             return m;
         },
         {{Step::Down, {100, 100}, Dir(0, 0), 0, true},
          // 54 px of 540 is 0.1 of the width in a frame: 6 shares a second, times 10.
          {Step::Move, {154, 100}, Dir(60, 0), 6, true},
          // 96 px of 960 up: the same share, upwards.
          {Step::Move, {154, 196}, Dir(0, 60), 6, true},
          // A finger that stops gives no direction.
          {Step::Hold, {}, Dir(0, 0), 0, true},
          {Step::Move, {100, 196}, Dir(-60, 0), 6, true},
          {Step::Up, {100, 196}, Dir(0, 0), 6, false}}},
        {"smooth follow closes a third of the gap each frame at sensitivity 20",
         {540, 960},
         [](SceneObject& o) -> AInputManager& {
             // At 60 frames a second, sensitivity 20 closes 20 / 60 of the gap. The chasing point
             // starts under the finger, so the jump opens a gap of 300 px, of which 200 remain
             // after that frame and 133.3 after the next. The direction is the remaining gap and
             // the speed is its length times 60.
             auto& m = o.AddComponent<SmoothFollowInputManager>();
             m.canGetInput = true;
             m.considerScreenResolution = false;
             return m;
         },
         {{Step::Down, {100, 100}, Dir(0, 0), 0, true},
          {Step::Move, {400, 100}, Dir(200, 0), 200 * 60, true},
          {Step::Hold, {}, Dir(400.0f / 3.0f, 0), 400.0f / 3.0f * 60, true},
          {Step::Up, {400, 100}, Dir(0, 0), 400.0f / 3.0f * 60, false}}},
        {"smooth follow in screen shares",
         {540, 960},
         [](SceneObject& o) -> AInputManager& {
             // Here the gap is divided by the screen size: 81 / 540 and 144 / 960 are both 0.15,
             // and two thirds of that remain, 0.1 on each axis. The length of that diagonal brings
             // in the square root of 2.
             auto& m = o.AddComponent<SmoothFollowInputManager>();
             m.canGetInput = true;
             return m;
         },
         {{Step::Down, {0, 0}, Dir(0, 0), 0, true},
          {Step::Move, {81, 144}, Dir(0.1f, 0.1f), 0.1f * 1.41421356f * 60, true}}},
        {"a manager that may not take input ignores the finger",
         {540, 960},
         [](SceneObject& o) -> AInputManager& {
             // The permission is left untouched, so this case also pins down that a new manager
             // takes no input until told to.
             return o.AddComponent<DirectFollowInputManager>();
         },
         {{Step::Down, {100, 100}, Dir(0, 0), 0, false},
          {Step::Move, {300, 100}, Dir(0, 0), 0, false},
          {Step::Up, {300, 100}, Dir(0, 0), 0, false}}},
    };
}

TEST(FingerInputManagers, FingerTracksGiveTheDirectionAndSpeedOfEachManager) {
    for (const TrackCase& c : TrackCases()) {
        SCOPED_TRACE(c.name);
        AInputManager* manager = nullptr;
        FingerRig rig([&] {
            // The size is set before any component is added, so whatever a manager derives from
            // the screen belongs to this case.
            Screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
            SceneObject& o = SceneObject::Create("Finger");
            o.AddComponent<ClassicInputProvider>();
            manager = &c.make(o);
        });
        int frame = 0;
        for (const TrackStep& s : c.steps) {
            ++frame;
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            if (s.step == Step::Down)
                rig.input().TouchDown(1, s.finger);
            else if (s.step == Step::Move)
                rig.input().TouchMove(1, s.finger);
            else if (s.step == Step::Up)
                rig.input().TouchUp(1, s.finger);
            // Closes the frame's input, so that the next step falls in the next frame.
            rig.input().Wait();
            rig.Run();
            // The tolerance grows with the speed, since float error does too: 12 for a speed of
            // 12000. The floor of 1 keeps it at 0.001 when the expected speed is 0.
            const float tolerance = 1e-3f * std::max(1.0f, std::fabs(s.speed));
            EXPECT_NEAR(manager->InputDirection().x, s.direction.x, 1e-3f);
            EXPECT_EQ(manager->InputDirection().y, 0.0f);
            EXPECT_NEAR(manager->InputDirection().z, s.direction.z, 1e-3f);
            EXPECT_NEAR(manager->InputSpeed(), s.speed, tolerance);
            EXPECT_EQ(manager->isGettingInput, s.gettingInput);
        }
    }
}

TEST(FingerInputManagers, TheJoystickCentreTrailsAtTheMaximumDistance) {
    ContinuousDynamicJoystickInputManager* joystick = nullptr;
    FingerRig rig([&] {
        Screen::SetSize(1920, 1080);
        SceneObject& o = SceneObject::Create("Finger");
        o.AddComponent<ClassicInputProvider>();
        joystick = &Joystick(o, 100);
    });
    rig.input().TouchDown(1, {500, 500}).Wait().TouchMove(1, {750, 500});
    rig.Run(2);
    EXPECT_NEAR(joystick->joystickCenter().x, 650.0f, 1e-3f);
    // The distance is the one measured before the centre is pulled along: 750 - 500 = 250,
    // although the centre has already moved to 650, just 100 px from the finger.
    EXPECT_NEAR(joystick->distanceFromCenter(), 250.0f, 1e-3f);
    rig.input().TouchMove(1, {700, 500});
    rig.Run();
    EXPECT_NEAR(joystick->joystickCenter().x, 650.0f, 1e-3f);  // inside the circle: it stays
    rig.input().TouchUp(1, {700, 500});
    rig.Run();
    EXPECT_EQ(joystick->distanceFromCenter(), 0.0f);
}

TEST(FingerInputManagers, DebugImagesShowTheJoystickAndTheChaseOnlyWhileAFingerIsDown) {
    ContinuousDynamicJoystickInputManager* joystick = nullptr;
    SmoothFollowInputManager* smooth = nullptr;
    Image* images[4] = {};
    FingerRig rig([&] {
        Screen::SetSize(1920, 1080);
        for (int i = 0; i < 4; ++i)
            images[i] = &SceneObject::Create("Image").AddComponent<Image>();
        // The two managers sit on separate objects with a provider each, so the same touch drives
        // both at once.
        SceneObject& a = SceneObject::Create("Joystick");
        a.AddComponent<ClassicInputProvider>();
        joystick = &Joystick(a, 100);
        joystick->useDebugImages = true;
        joystick->joystickBG = images[0];
        joystick->knob = images[1];
        SceneObject& b = SceneObject::Create("Smooth");
        b.AddComponent<ClassicInputProvider>();
        smooth = &b.AddComponent<SmoothFollowInputManager>();
        smooth->canGetInput = true;
        smooth->useDebugImages = true;
        smooth->inputCurrentPositionIndicator = images[2];
        smooth->inputTrackerPositionIndicator = images[3];
    });
    auto shown = [&] {
        std::vector<bool> out;
        for (const Image* i : images)
            out.push_back(i->enabled());
        return out;
    };
    EXPECT_EQ(shown(), std::vector<bool>(4, false));
    rig.input().TouchDown(1, {500, 500}).Wait().TouchMove(1, {750, 500});
    rig.Run(2);
    EXPECT_EQ(shown(), std::vector<bool>(4, true));
    // The background sits on the trailed centre and the knob on the finger itself. The smooth
    // manager's two images split in the same way: one on the finger, one on the point that chases
    // it.
    EXPECT_EQ(images[0]->sceneObject().position(), joystick->joystickCenter());
    EXPECT_EQ(images[1]->sceneObject().position(), Vec3(750, 500, 0));
    EXPECT_EQ(images[2]->sceneObject().position(), Vec3(750, 500, 0));
    EXPECT_EQ(images[3]->sceneObject().position(), smooth->currentInputPosition());
    rig.input().TouchUp(1, {750, 500});
    rig.Run();
    EXPECT_EQ(shown(), std::vector<bool>(4, false));
}

// A frame that takes no game time (a paused game) cannot measure a speed.
TEST(FingerInputManagers, AFrameOfNoGameTimeGivesNoSpeedInsteadOfAnInfiniteOne) {
    DirectFollowInputManager* direct = nullptr;
    SmoothFollowInputManager* smooth = nullptr;
    ContinuousDynamicJoystickInputManager* joystick = nullptr;
    FingerRig rig([&] {
        SceneObject& a = SceneObject::Create("Direct");
        a.AddComponent<ClassicInputProvider>();
        direct = &a.AddComponent<DirectFollowInputManager>();
        SceneObject& b = SceneObject::Create("Smooth");
        b.AddComponent<ClassicInputProvider>();
        smooth = &b.AddComponent<SmoothFollowInputManager>();
        SceneObject& c = SceneObject::Create("Joystick");
        c.AddComponent<ClassicInputProvider>();
        joystick = &Joystick(c, 100);
    });
    direct->canGetInput = smooth->canGetInput = true;
    rig.input().TouchDown(1, {100, 100});
    rig.Run();
    // The press runs in normal time first, so the finger is already down when the clock stops. The
    // next frame then has 200 px of motion and a time step of 0, and dividing one by the other
    // would give infinity.
    Time::SetTimeScale(0.0f);
    rig.input().TouchMove(1, {300, 100});
    rig.Run();
    // The casts give the braced list one element type; three different pointer types would not
    // compile here.
    for (const AInputManager* m :
         {static_cast<const AInputManager*>(direct), static_cast<const AInputManager*>(smooth),
          static_cast<const AInputManager*>(joystick)}) {
        EXPECT_TRUE(std::isfinite(m->InputSpeed()));
        EXPECT_TRUE(std::isfinite(m->InputDirection().x));
        EXPECT_EQ(m->InputSpeed(), 0.0f);
    }
    // The knob's offset needs no time.
    EXPECT_NEAR(joystick->InputDirection().x, 1.0f, 1e-6f);
}

TEST(FingerInputManagers, ManagerCallbacksFollowTheOutputsAndASwitchedOffManagerLetsGo) {
    DirectFollowInputManager* manager = nullptr;
    FingerRig rig([&] {
        SceneObject& o = SceneObject::Create("Finger");
        o.AddComponent<ClassicInputProvider>();
        manager = &o.AddComponent<DirectFollowInputManager>();
    });
    struct Counter {
        std::vector<std::string> heard;
        DirectFollowInputManager* m = nullptr;
        void Down() { heard.push_back("down"); }
        // Reads the direction from inside the callback, so the recorded value shows that the
        // manager had updated its outputs before it called. The move of 54 px is 0.1 of the rig's
        // 540 px width, hence 60.
        void Update() { heard.push_back("update " + Text({m->inputDirection.x, 0, 0})); }
        void Up() { heard.push_back("up"); }
    } counter;
    counter.m = manager;
    using H = AInputManager::CallbackHandler;
    manager->OnFingerDown.Subscribe(H(&counter, &Counter::Down));
    manager->OnFingerUpdate.Subscribe(H(&counter, &Counter::Update));
    manager->OnFingerUp.Subscribe(H(&counter, &Counter::Up));

    manager->SetCanGetInput(true);
    rig.input().TouchDown(1, {100, 100}).Wait().TouchMove(1, {154, 100});
    rig.Run(2);
    EXPECT_EQ(counter.heard, (std::vector<std::string>{"down", "update 60,0"}));
    // The finger is still down at this point. The outputs must clear at once, without a frame in
    // between, and the later move to 300 must not bring them back.
    manager->SetEnabled(false);
    EXPECT_FALSE(manager->isGettingInput);
    EXPECT_EQ(manager->InputDirection(), Vec3::zero());
    rig.input().TouchMove(1, {300, 100});
    rig.Run();
    EXPECT_EQ(manager->InputDirection(), Vec3::zero());  // no longer listening
}

TEST(FingerInputManagers, AManagerWithoutAProviderSaysSoAndStaysIdle) {
    // The capture has to exist before the rig, because the message is logged while the rig is
    // being constructed.
    LogCapture capture;
    DirectFollowInputManager* manager = nullptr;
    FingerRig rig([&] {
        manager = &SceneObject::Create("NoProvider").AddComponent<DirectFollowInputManager>();
        // Input is allowed, so the missing provider is the only reason left for the manager to
        // stay idle.
        manager->canGetInput = true;
    });
    EXPECT_TRUE(capture.Contains("Input Provider Is Missing!"));
    rig.input().TouchDown(1, {100, 100}).Wait().TouchMove(1, {300, 100});
    rig.Run(2);
    EXPECT_FALSE(manager->isGettingInput);
    EXPECT_EQ(manager->InputDirection(), Vec3::zero());
}

}  // namespace
