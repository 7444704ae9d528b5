// A window's game pausing when the player looks away and resuming under a tap, a click or a key
// that goes no further than the window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/PauseGate.h"

namespace {
// The braces zero the whole event first, so a field a helper leaves unset reads as 0 rather than
// as stack garbage.
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    return e;
}
// SDL also reports touches as mouse events and marks those with SDL_TOUCH_MOUSEID in `which`; the
// default of 0 stands for a real mouse.
SDL_Event Mouse(Uint32 type, Uint8 button, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    return e;
}
// The repeat field stays 0 here, so a held key's repeats look just like fresh presses and can be
// matched by key code alone.
SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}
}  // namespace

TEST(PauseGate, PausesOnlyForTheWindowEventsItWasAskedTo) {
    struct Case {
        // The first flag covers the hidden and minimized events, the second the loss of focus.
        PauseGate::Options options;
        Uint8 event;
        bool pauses;
    };
    const Case cases[] = {
        {{true, false}, SDL_WINDOWEVENT_HIDDEN, true},
        {{true, false}, SDL_WINDOWEVENT_MINIMIZED, true},
        {{true, false}, SDL_WINDOWEVENT_FOCUS_LOST, false},  // a page whose address bar was clicked
        {{true, true}, SDL_WINDOWEVENT_FOCUS_LOST, true},    // a desktop window left for another
        {{false, false}, SDL_WINDOWEVENT_HIDDEN, false},     // a screenshot run never pauses
        {{true, true}, SDL_WINDOWEVENT_SHOWN, false},        // coming back is not resuming
    };
    for (const Case& c : cases) {
        // A new gate for each case starts its count at zero, so pauses() can only be 0 or 1 below.
        PauseGate gate(c.options);
        EXPECT_FALSE(gate.Filter(Window(c.event))) << "window events always pass on";
        EXPECT_EQ(gate.paused(), c.pauses) << static_cast<int>(c.event);
        EXPECT_EQ(gate.pauses(), c.pauses ? 1 : 0);
    }
}

TEST(PauseGate, NothingReachesThePausedGameAndTheResumingGestureIsSwallowedWhole) {
    struct Step {
        SDL_Event event;
        // What Filter returns: true keeps the event from the game.
        bool swallowed;
        // Read after Filter, so the press that resumes shows as swallowed and no longer paused in
        // the same step.
        bool pausedAfter;
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // Only a press resumes; motion, a key release or a touch-made mouse press is swallowed and the
    // pause holds. The gate then follows that one finger, button or key until its release: finger
    // 5 is held back while finger 6 passes, and once 5 lifts, its next press passes too.
    const Case cases[] = {
        {"a tap",
         {{Finger(SDL_FINGERMOTION, 3), true, true},  // a finger already down before the pause
          {Finger(SDL_FINGERDOWN, 5), true, false},
          {Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), true, false},
          {Finger(SDL_FINGERMOTION, 5), true, false},
          {Finger(SDL_FINGERMOTION, 6), false, false},  // a second finger plays
          {Finger(SDL_FINGERUP, 5), true, false},
          {Finger(SDL_FINGERDOWN, 5), false, false}}},  // the next tap is the game's
        {"a click",
         {{Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), true, true},
          {Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), true, false},
          {Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), false, false},
          {Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), true, false},
          {Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), false, false}}},
        {"a key",
         {{Key(SDL_KEYUP, SDLK_UP), true, true},
          {Key(SDL_KEYDOWN, SDLK_SPACE), true, false},
          {Key(SDL_KEYDOWN, SDLK_SPACE), true, false},  // its repeats
          {Key(SDL_KEYDOWN, SDLK_LEFT), false, false},
          {Key(SDL_KEYUP, SDLK_SPACE), true, false},
          {Key(SDL_KEYDOWN, SDLK_SPACE), false, false}}},
    };
    for (const Case& c : cases) {
        PauseGate gate({true, true});
        gate.Filter(Window(SDL_WINDOWEVENT_FOCUS_LOST));
        ASSERT_TRUE(gate.paused());
        // The steps share one gate, so their order matters: each expectation rests on the events
        // before it.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(gate.Filter(s.event), s.swallowed) << c.name << ", step " << i;
            EXPECT_EQ(gate.paused(), s.pausedAfter) << c.name << ", step " << i;
        }
    }
}

TEST(PauseGate, AnotherPauseForgetsAGestureLeftUnfinished) {
    PauseGate gate({true, false});
    gate.Filter(Window(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(gate.Filter(Finger(SDL_FINGERDOWN, 1)));
    // The finger press above had already resumed the game, so this is a second pause and the count
    // reaches 2.
    gate.Filter(Window(SDL_WINDOWEVENT_HIDDEN));  // the phone locked before the finger lifted
    EXPECT_EQ(gate.pauses(), 2);
    // The key resumes in its turn and becomes the gesture being swallowed, in place of finger 1.
    EXPECT_TRUE(gate.Filter(Key(SDL_KEYDOWN, SDLK_RETURN)));
    EXPECT_FALSE(gate.Filter(Finger(SDL_FINGERUP, 1))) << "that finger's release is the game's";
}
