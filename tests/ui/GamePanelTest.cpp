// The HUD: what each event and the joystick do to the cart joystick, the labels and the tint.
#include <gtest/gtest.h>

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "input/InputManager.h"
#include "platform/Engine.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "ui/GamePanel.h"

namespace {

using vexoEventSystem::EventManager;

// Raises game events and scripted touches against a HUD in a headless engine and checks which
// elements are shown, how they are tinted and where the knob stands. Build() runs as the scene
// callback during the load and wires an input manager and a GamePanel to their elements; one frame
// then runs before the test body. The tests reach the panel through EventManager and the input
// script, not by calling its methods, so they also cover its subscriptions. Touches are queued
// ahead and take effect as frames run.
class GamePanelTest : public ::testing::Test {
protected:
    GamePanelTest() {
        platform.emplace(InstallHeadlessPlatform(engine));
        // Keeps the saved record in memory, so a test starts as a first run, which the "Level 1"
        // check depends on.
        InstallMemoryPrefsStore(engine);
        engine.SetBuildList({{"Hud", [this] { Build(); }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    SceneObject& Element(const char* name, SceneObject* parent) {
        SceneObject& o = SceneObject::Create(name, parent);
        o.AddComponent<RectTransform>();
        return o;
    }
    void Build() {
        SceneObject& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& input = SceneObject::Create("Input");
        input.AddComponent<InputManager>().joystick = &input.AddComponent<VirtualJoystick>();
        SceneObject& hud = Element("Hud", &canvas);
        panel = &hud.AddComponent<GamePanel>();
        panel->panelType = Panel::Type::Game;
        panel->isTutorial = true;
        panel->levelText = &Element("Level", &hud).AddComponent<Text>();
        panel->moneyAmountText = &Element("Money", &hud).AddComponent<Text>();
        // A text the panel did not write, so the test can tell that starting the HUD leaves it
        // alone until a money event comes.
        panel->moneyAmountText->text = "120";
        SceneObject& stick = Element("CartJoystick", &hud);
        track = &Element("Track", &stick).AddComponent<Image>();
        knobImage = &Element("Knob", &stick).AddComponent<Image>();
        panel->cartJoystick = &stick;
        panel->joystickFront = knobImage->rectTransform();
        // A rest height other than zero shows that the knob moves relative to where it was placed:
        // a full push down ends at 20 - 115 = -95, not at -115.
        panel->joystickFront->SetAnchoredPosition({0, 20});
        stick.SetActive(false);
        panel->blueScreen = &Element("Blue", &hud);
        panel->blueScreen->SetActive(false);
        panel->dragToMoveImage = &Element("Drag", &hud);
        panel->cartForwardMoveTutorialFinger = &Element("Finger", &hud);
        panel->cartForwardMoveTutorialFinger->SetActive(false);
    }
    Vec2 Knob() const { return panel->joystickFront->anchoredPosition(); }
    bool Active(const Ref<SceneObject>& o) const { return o->activeSelf(); }

    Engine engine;
    // Optional because the platform comes from a call that needs the engine, made in the
    // constructor's body. Declared after the engine, it is destroyed before it.
    std::optional<HeadlessPlatform> platform;
    GamePanel* panel = nullptr;
    Image* track = nullptr;
    Image* knobImage = nullptr;
};

TEST_F(GamePanelTest, OnAFirstRunTheLevelLabelSaysLevelOneAndTheMoneyLabelKeepsItsText) {
    EXPECT_EQ(panel->levelText->text, "Level 1");
    EXPECT_EQ(panel->moneyAmountText->text, "120");
    EXPECT_EQ(panel->joystickInitialYPos, 20.0f);
    EventManager::Get<UpdateMoneyAmountText>()->Execute(75);
    EXPECT_EQ(panel->moneyAmountText->text, "75");
}

// Events of the Red and Green crews must leave the joystick as it is, hidden or shown. No frame
// runs between an event and its check, so the panel has to react within Execute.
TEST_F(GamePanelTest, TheCartJoystickFollowsTheBlueCrewOnly) {
    EventManager::Get<CartEntered>()->Execute(TeamColor::Red);
    EXPECT_FALSE(Active(panel->cartJoystick));
    EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    EXPECT_TRUE(Active(panel->cartJoystick));
    EXPECT_TRUE(Active(panel->cartForwardMoveTutorialFinger));
    // Moving forward ends the hint of the finger; the joystick itself goes when the Blue crew
    // leaves.
    EventManager::Get<BlueCartStartedMovingForward>()->Execute();
    EXPECT_FALSE(Active(panel->cartForwardMoveTutorialFinger));
    EventManager::Get<CartExited>()->Execute(TeamColor::Green, true);
    EXPECT_TRUE(Active(panel->cartJoystick));
    EventManager::Get<CartExited>()->Execute(TeamColor::Blue, false);
    EXPECT_FALSE(Active(panel->cartJoystick));
}

TEST_F(GamePanelTest, TheFootBoyTintsTheJoystickAndStopGameHidesItAndTheLevelLabel) {
    // Build() leaves the joystick hidden, so it has to be shown first for the StopGame check to
    // prove anything.
    EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    EventManager::Get<BlueFootBoyEnteredCart>()->Execute();
    EXPECT_EQ(track->color, Color(0, 1, 0, 1));
    EXPECT_EQ(knobImage->color, Color(0, 1, 0, 1));
    EventManager::Get<BlueFootBoyExitedCart>()->Execute();
    EXPECT_EQ(track->color, Color::white());
    EventManager::Get<UnderwaterEntered>()->Execute();
    EXPECT_TRUE(Active(panel->blueScreen));
    EventManager::Get<UnderwaterExited>()->Execute();
    EXPECT_FALSE(Active(panel->blueScreen));
    EventManager::Get<StopGame>()->Execute();
    EXPECT_FALSE(Active(panel->cartJoystick));
    EXPECT_FALSE(panel->levelText->sceneObject().activeSelf());
}

TEST_F(GamePanelTest, TheKnobFollowsTheStickOnlyWhileShownAndReturnsInHalfASecond) {
    // The script's cursor stands at the next frame after every run.
    HeadlessInput& input = platform->input;
    // Hidden: the stick moves, the knob stays.
    input.TouchDown(1, {200, 200}).Wait().TouchMove(1, {200, 300});
    // Wait() puts the move one frame after the touch, so two frames are needed to play both.
    engine.RunFrames(2);
    EXPECT_EQ(Knob(), Vec2(0, 20));
    EventManager::Get<CartEntered>()->Execute(TeamColor::Blue);
    // The touch began at (200, 200), so the stick is now 50 to the right and 50 up. The sideways
    // part must not reach the knob.
    input.TouchMove(1, {250, 250});
    engine.RunFrames(1);
    // Only the vertical part moves the knob: 0.5 of a full push is 57.5 units up.
    EXPECT_NEAR(Knob().x, 0.0f, 1e-4f);
    EXPECT_NEAR(Knob().y, 20.0f + 0.5f * 115.0f, 0.01f);
    EXPECT_FALSE(Active(panel->dragToMoveImage)) << "the hint goes at the first touch";

    input.TouchUp(1, {250, 250});
    // The first frame plays the release and the other 15 are the quarter second. The bounds lie
    // just inside the start at 77.5 and the rest at 20, so the knob must be on its way.
    engine.RunFrames(16);  // a quarter second into the return
    EXPECT_GT(Knob().y, 20.5f);
    EXPECT_LT(Knob().y, 77.0f);
    // A new touch during the return stops it and places the knob at once.
    input.TouchDown(1, {200, 200}).Wait().TouchMove(1, {200, 100});
    engine.RunFrames(2);
    // 100 down from the new touch is a full push: 20 - 115 = -95. A return still running would
    // pull the knob back towards 20.
    EXPECT_NEAR(Knob().y, 20.0f - 115.0f, 0.01f);
    input.TouchUp(1, {200, 100});
    // One frame for the release, 30 for the half second and one to spare.
    engine.RunFrames(32);
    EXPECT_NEAR(Knob().y, 20.0f, 0.01f);
}

}  // namespace
