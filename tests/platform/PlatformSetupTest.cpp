// The headless platform as the app installs it: scripted input reaches the user interface.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "platform/headless/HeadlessInput.h"

namespace {

// The engine is declared before the platform because members are initialised in declaration order
// and InstallHeadlessPlatform needs a constructed engine. The tests then script platform.input,
// run a frame so the engine takes it in, and look at the result.
struct PlatformSetupTest : public ::testing::Test {
    Engine engine;
    HeadlessPlatform platform = InstallHeadlessPlatform(engine);
    Button* button = nullptr;
    int clicks = 0;

    void SetUp() override {
        // Screen is static state shared by the whole test program, so it is reset both before the
        // size is set and again in TearDown. Without that, the 500 by 500 size would leak into
        // other tests.
        Screen::ResetToDefaults();
        Screen::SetSize(500, 500);
        engine.SetBuildList({{"UI", [this] {
                                  SceneObject& canvas = SceneObject::Create("Canvas");
                                  canvas.AddComponent<Canvas>();
                                  SceneObject& o = SceneObject::Create("Button", &canvas);
                                  RectTransform& rt = o.AddComponent<RectTransform>();
                                  // With anchors and pivot at zero, the button covers 0 to 100 on
                                  // both axes: the points (50, 50) and (10, 10) hit it and (300,
                                  // 300) misses.
                                  rt.SetAnchors({0, 0}, {0, 0});
                                  rt.SetPivot({0, 0});
                                  rt.SetSizeDelta({100, 100});
                                  rt.SetAnchoredPosition({0, 0});
                                  o.AddComponent<Image>();
                                  button = &o.AddComponent<Button>();
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        // The pointer is null until the scene's build function has run, so the listener can only
        // be attached after loading.
        button->AddListener([this] { ++clicks; });
    }
    void TearDown() override { Screen::ResetToDefaults(); }
};

TEST_F(PlatformSetupTest, AMouseClickOnAButtonClicksIt) {
    platform.input.PressMouse({50, 50});
    engine.RunFrames(1);
    // The mouse is asked about as pointer -1, while touches pass their own finger id.
    EXPECT_TRUE(Input::IsPointerOverUIElement(-1));
    platform.input.ReleaseMouse();
    engine.RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PlatformSetupTest, ATouchOutsideTheButtonIsNotOverTheUI) {
    platform.input.TouchDown(1, {300, 300});
    engine.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::IsPointerOverUIElement(Input::GetTouch(0).fingerId));
    platform.input.TouchUp(1, {300, 300});
    engine.RunFrames(1);
    EXPECT_EQ(clicks, 0);
    platform.input.TouchDown(2, {10, 10});
    engine.RunFrames(1);
    EXPECT_TRUE(Input::IsPointerOverUIElement(Input::GetTouch(0).fingerId));
    platform.input.TouchUp(2, {10, 10});
    engine.RunFrames(1);
    // The count goes from 0 to 1 here, so only the second touch, pressed and released inside the
    // button, has clicked.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
