// SDL events turned into game input: coordinates, touch-synthesized mouse events, the arrow keys
// driving the on-screen joystick like a finger.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/VirtualJoystick.h"
#include "platform/sdl/SdlInput.h"

namespace {

struct RenderSdlInput : public ::testing::Test {
    Engine engine;
    // A non-owning pointer for feeding in events; the backend itself is handed over to
    // InstallInput.
    SdlInput* input = nullptr;
    // A high-DPI window: 540 x 960 points drawn on 1080 x 1920 pixels.
    Vec2 drawable{1080, 1920};
    Vec2 window{540, 960};

    void SetUp() override {
        // The sizes are given as callbacks that read the fixture's members, so the backend can ask
        // for them when it needs them.
        auto backend =
            std::make_unique<SdlInput>([this] { return drawable; }, [this] { return window; });
        // Must be taken before the move, which leaves the unique_ptr empty.
        input = backend.get();
        InstallInput(engine, std::move(backend));
        engine.SetBuildList({{"Empty", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    void Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        input->OnEvent(e);
    }
    // The last argument names the mouse device; SDL_TOUCH_MOUSEID marks an event that SDL made
    // from a touch.
    void MouseButton(int x, int y, bool down, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        input->OnEvent(e);
    }
};

TEST_F(RenderSdlInput, MouseIsInDrawablePixelsFromTheBottomLeft) {
    MouseButton(100, 200, true);
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Each point is two pixels, so (100, 200) becomes (200, 400) from the top left. Flipping y
    // gives 1920 - 400 = 1520.
    EXPECT_EQ(Input::mousePosition(), Vec3(200, 1920 - 400, 0));
    MouseButton(100, 200, false);
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(RenderSdlInput, TouchesAreNotCountedTwiceAsMouseClicks) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window from the top left: 0.25 * 1080 = 270,
    // and 0.75 * 1920 = 1440 from the top, which is 480 from the bottom.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    input->OnEvent(e);
    // 135 of 540 and 720 of 960 are the same quarter and three quarters, so both events describe
    // one spot.
    MouseButton(135, 720, true, SDL_TOUCH_MOUSEID);  // what SDL synthesizes for the same finger
    engine.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(270, 480));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(RenderSdlInput, ArrowKeysPushTheJoystickLikeAFinger) {
    SceneObject& o = SceneObject::Create("Stick");
    auto& stick = o.AddComponent<VirtualJoystick>();
    stick.radius = 80;

    struct Case {
        std::vector<SDL_Keycode> keys;
        Vec2 direction;
    };
    // One over the square root of two: two keys held together still give a direction of length 1.
    const float d = 0.70710678f;
    const Case cases[] = {
        {{SDLK_UP}, {0, 1}},
        {{SDLK_LEFT}, {-1, 0}},
        {{SDLK_DOWN, SDLK_RIGHT}, {d, -d}},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys)
            Key(k, true);
        engine.RunFrames(1);  // the finger lands
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
        engine.RunFrames(1);  // and is pushed
        EXPECT_NEAR(stick.Direction().x, c.direction.x, 1e-4f);
        EXPECT_NEAR(stick.Direction().y, c.direction.y, 1e-4f);
        for (SDL_Keycode k : c.keys)
            Key(k, false);
        // Releasing takes two frames: the stick must read zero after the first and the touch must
        // be gone after the second. The next case depends on this, as it expects exactly one
        // touch, newly begun.
        engine.RunFrames(1);
        EXPECT_EQ(stick.Direction(), Vec2::zero()) << "released with the keys";
        engine.RunFrames(1);
        EXPECT_EQ(Input::touchCount(), 0);
    }
    // The keys themselves still read as keys.
    Key(SDLK_a, true);
    engine.RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

}  // namespace
