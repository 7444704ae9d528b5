#pragma once
// Time and routines.
//
// Clocks: game time and frame time scale with the time scale; real time and the unscaled frame
// time do not. The frame time is the real frame time capped at maximumDeltaTime, times the time
// scale. Inside a physics step, deltaTime() is the fixed step.
//
// Routines are C++20 coroutines returning Routine, started from a component:
//
//     Routine Blink() {
//         co_await WaitSeconds(0.5f);          // game seconds (scaled)
//         co_await WaitRealSeconds(1.0f);      // real seconds (unscaled)
//         co_await WaitUntil([this] { return _ready; });  // tested once per frame
//         co_await NextFrame();
//         co_await WaitForEndOfFrame();        // after rendering, this frame
//         co_await OtherRoutine();             // runs it to its end first
//     }
//     RoutineHandle h = StartRoutine(Blink());
//
// A routine resumes in the routine phase of a later frame than the one it waited in (end-of-frame
// waits resume in the end-of-frame phase). It is stopped when its component is disabled or
// destroyed, or by StopRoutine.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

// --- clocks
// What the running engine's clocks read; the engine writes them, Time:: reads them inline.
struct FrameClocks {
    double time = 0.0;       // game seconds since start
    double realTime = 0.0;   // real seconds since start
    float deltaTime = 0.0f;  // game seconds of this frame; the fixed step inside physics steps
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double fixedDeltaTime = 0.02;
    int frameCount = 0;
};

namespace Time {
namespace detail {
// The clocks of the running engine, or these defaults when none runs.
inline constexpr FrameClocks kNoEngine{};
inline const FrameClocks* clocks = &kNoEngine;
}  // namespace detail

// Game seconds since the engine started.
inline float time() {
    return static_cast<float>(detail::clocks->time);
}
inline double timeAsDouble() {
    return detail::clocks->time;
}
// Game seconds of this frame (the fixed step inside physics steps).
inline float deltaTime() {
    return detail::clocks->deltaTime;
}
// Real seconds of this frame.
inline float unscaledDeltaTime() {
    return detail::clocks->unscaledDeltaTime;
}
// Real seconds since the engine started.
inline float realtimeSinceStartup() {
    return static_cast<float>(detail::clocks->realTime);
}
inline double realtimeAsDouble() {
    return detail::clocks->realTime;
}
inline float timeScale() {
    return detail::clocks->timeScale;
}
void SetTimeScale(float scale);
inline float fixedDeltaTime() {
    return static_cast<float>(detail::clocks->fixedDeltaTime);
}
inline float maximumDeltaTime() {
    return detail::clocks->maximumDeltaTime;
}
void SetMaximumDeltaTime(float seconds);
inline int frameCount() {
    return detail::clocks->frameCount;
}
}  // namespace Time

namespace Application {
// Frames per second the window backend paces to; -1 for as fast as possible.
int targetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Application

// --- waits (constructors, so that WaitSeconds(0.5f) builds with every C++20 compiler, also
// those without parenthesized aggregate initialization)
struct WaitSeconds {
    constexpr explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitRealSeconds {
    constexpr explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};
struct WaitForEndOfFrame {};
struct NextFrame {};

enum class RoutineWait { None, NextFrame, GameSeconds, RealSeconds, Until, EndOfFrame };

// What a suspended routine is waiting for; shared by a routine and the routines it awaits.
struct RoutineState {
    std::coroutine_handle<> leaf;  // innermost suspended coroutine
    RoutineWait wait = RoutineWait::None;
    double until = 0.0;
    int suspendFrame = 0;
    unsigned long long suspendEpoch = 0;
    const std::function<bool()>* condition = nullptr;
};

class Routine {
public:
    struct promise_type {
        RoutineState ownState;
        RoutineState* state = &ownState;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                if (p.continuation) {
                    p.state->leaf = p.continuation;
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        // Frames come from free lists by size, so a routine started every frame (a pooled
        // effect's timer) allocates only until the lists hold enough frames.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct WaitAwaiter {
            promise_type* promise;
            RoutineWait wait;
            double until;
            const std::function<bool()>* condition;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) const noexcept;
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(WaitSeconds w);
        WaitAwaiter await_transform(WaitRealSeconds w);
        WaitAwaiter await_transform(const WaitUntil& w);
        WaitAwaiter await_transform(WaitForEndOfFrame);
        WaitAwaiter await_transform(NextFrame);
        Routine&& await_transform(Routine&& child) { return static_cast<Routine&&>(child); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    // Makes sure `framesPerClass` free frames wait in every size class up to `largestFrame`
    // bytes, so that the routines a level starts during play (a burst of effects' timers) take
    // no memory from the heap. Frames are never given back, so reserving twice costs nothing.
    static void ReserveFrames(std::size_t largestFrame, std::size_t framesPerClass);

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another runs it to its end, then resumes the awaiting one.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

    // Takes the coroutine away from this object (the scheduler then owns it).
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
};
