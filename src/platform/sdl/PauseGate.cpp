/*
 * Two pieces of state decide what happens to an event: whether the game is paused, and which
 * gesture ended the last pause. Window events can start a pause but always pass on. While paused,
 * a fresh press ends the pause, and the later events of that press are then held back until its
 * release clears the record. The state carries over from call to call, so Filter has to see events
 * in the order they arrive.
 */
#include "platform/sdl/PauseGate.h"

#include <SDL2/SDL.h>

#include "platform/Log.h"

namespace {
bool IsInput(Uint32 type) {
    switch (type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return true;
        default:
            return false;
    }
}

// Touches also arrive as synthesized mouse events; the finger events stand for them.
bool FromTouch(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        return e.button.which == SDL_TOUCH_MOUSEID;
    if (e.type == SDL_MOUSEMOTION)
        return e.motion.which == SDL_TOUCH_MOUSEID;
    return false;
}
}  // namespace

bool PauseGate::Filter(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        const auto what = e.window.event;
        const bool away = (_options.whenHidden &&
                           (what == SDL_WINDOWEVENT_HIDDEN || what == SDL_WINDOWEVENT_MINIMIZED)) ||
                          (_options.whenUnfocused && what == SDL_WINDOWEVENT_FOCUS_LOST);
        // A window that loses focus and is then hidden counts as one pause, since the second event
        // finds _paused already set.
        if (away && !_paused) {
            Log::Info("Paused: tap to resume");
            _paused = true;
            ++_pauses;
            // Forgets a resuming gesture whose release has not come yet; the next press chooses a
            // new one.
            _resume = Gesture::None;
        }
        return false;
    }
    if (_paused) {
        if (e.type == SDL_FINGERDOWN) {
            _resume = Gesture::Finger;
            // The id is a finger, a mouse button or a key symbol, depending on _resume.
            _resumeId = static_cast<int64_t>(e.tfinger.fingerId);
        } else if (e.type == SDL_MOUSEBUTTONDOWN && !FromTouch(e)) {
            _resume = Gesture::Mouse;
            _resumeId = e.button.button;
        } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
            _resume = Gesture::Key;
            _resumeId = e.key.keysym.sym;
        } else {
            // Moves, releases, key repeats and mouse copies of touches are swallowed without
            // resuming. Anything else, such as SDL_QUIT, still passes.
            return IsInput(e.type);
        }
        _paused = false;
        Log::Info("Resumed");
        return true;
    }
    switch (_resume) {
        case Gesture::None:
            return false;
        case Gesture::Finger:
            if ((e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) &&
                static_cast<int64_t>(e.tfinger.fingerId) == _resumeId) {
                if (e.type == SDL_FINGERUP)
                    _resume = Gesture::None;
                return true;
            }
            // Holds back mouse copies of touches while the finger is down; a second finger's own
            // events pass.
            return FromTouch(e);
        case Gesture::Mouse:
            if (e.type == SDL_MOUSEBUTTONUP && !FromTouch(e) && e.button.button == _resumeId) {
                _resume = Gesture::None;
                return true;
            }
            return false;
        case Gesture::Key:
            if (e.type == SDL_KEYUP && e.key.keysym.sym == _resumeId) {
                _resume = Gesture::None;
                return true;
            }
            // Swallows the auto-repeats of the key while it is still held.
            return e.type == SDL_KEYDOWN && e.key.keysym.sym == _resumeId;
    }
    return false;
}
