// The static clocks and the routine machinery's awaiters.
#include "platform/Time.h"

#include "platform/Engine.h"

namespace {
Engine* CurrentOrNull() {
    return Engine::HasCurrent() ? &Engine::Current() : nullptr;
}
}  // namespace

void Time::SetTimeScale(float scale) {
    if (Engine* e = CurrentOrNull())
        e->SetTimeScale(scale);
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (Engine* e = CurrentOrNull())
        e->SetMaximumDeltaTime(seconds);
}

int Application::targetFrameRate() {
    Engine* e = CurrentOrNull();
    return e ? e->targetFrameRate() : -1;
}
void Application::SetTargetFrameRate(int fps) {
    if (Engine* e = CurrentOrNull())
        e->SetTargetFrameRate(fps);
}

// --- routines

void Routine::promise_type::WaitAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) const noexcept {
    RoutineState& s = *promise->state;
    s.leaf = h;
    s.wait = wait;
    s.until = until;
    s.condition = condition;
    s.suspendFrame = Time::frameCount();
    s.suspendEpoch = 0;
    if (wait == RoutineWait::EndOfFrame && Engine::HasCurrent()) {
        s.suspendEpoch = Engine::Current().endOfFrameEpoch();
    }
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
    return {this, RoutineWait::GameSeconds, Time::timeAsDouble() + w.seconds, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    return {this, RoutineWait::RealSeconds, Time::realtimeAsDouble() + w.seconds, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitUntil& w) {
    return {this, RoutineWait::Until, 0.0, &w.condition};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    return {this, RoutineWait::EndOfFrame, 0.0, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return {this, RoutineWait::NextFrame, 0.0, nullptr};
}

Routine::~Routine() {
    if (_handle)
        _handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = _handle.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->leaf = _handle;
    return _handle;
}

void Routine::await_resume() {
    if (_handle && _handle.promise().error)
        std::rethrow_exception(_handle.promise().error);
}
