// The static clocks and the routine machinery's awaiters.
#include "platform/Time.h"

#include "platform/Engine.h"

namespace {
// Clock reads and setters go to the current engine; without one, reads return fixed defaults and
// setters do nothing. The rest carries routines: their frames are recycled through per-thread free
// lists, and each wait becomes a WaitAwaiter that records, on suspension, what to wait for and
// which coroutine to resume. A routine and those it awaits share one RoutineState, so the
// innermost suspended coroutine can be reached from the outermost one.
Engine* CurrentOrNull() {
    return Engine::HasCurrent() ? &Engine::Current() : nullptr;
}
}  // namespace

float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    Engine* e = CurrentOrNull();
    return e ? e->time() : 0.0;
}
float Time::deltaTime() {
    Engine* e = CurrentOrNull();
    return e ? e->deltaTime() : 0.0f;
}
float Time::unscaledDeltaTime() {
    Engine* e = CurrentOrNull();
    return e ? e->unscaledDeltaTime() : 0.0f;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeAsDouble());
}
double Time::realtimeAsDouble() {
    Engine* e = CurrentOrNull();
    return e ? e->realTime() : 0.0;
}
float Time::timeScale() {
    Engine* e = CurrentOrNull();
    return e ? e->timeScale() : 1.0f;
}
void Time::SetTimeScale(float scale) {
    if (Engine* e = CurrentOrNull())
        e->SetTimeScale(scale);
}
float Time::fixedDeltaTime() {
    Engine* e = CurrentOrNull();
    return e ? static_cast<float>(e->fixedDeltaTime()) : 0.02f;
}
float Time::maximumDeltaTime() {
    Engine* e = CurrentOrNull();
    return e ? e->maximumDeltaTime() : 1.0f / 3.0f;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (Engine* e = CurrentOrNull())
        e->SetMaximumDeltaTime(seconds);
}
int Time::frameCount() {
    Engine* e = CurrentOrNull();
    return e ? e->frameCount() : 0;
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

namespace {
// Free lists of routine frames in 64-byte size classes; larger frames go to the heap directly.
class RoutineFrames {
public:
    static constexpr std::size_t kStep = 64;
    // Classes cover frames up to 32 x 64 = 2048 bytes; a 2049-byte frame gets class 32 and
    // bypasses the lists.
    static constexpr std::size_t kClasses = 32;

    ~RoutineFrames() {
        for (Block*& head : _free) {
            while (head != nullptr) {
                // The link lives inside the block, so it must be read before the block is freed.
                Block* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
    void* Take(std::size_t size) {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses)
            return ::operator new(size);
        if (Block* b = _free[c]) {
            _free[c] = b->next;
            return b;
        }
        // Allocates the whole class size, so the block can later serve any request of its class:
        // 100 bytes is class 1 and gets 128.
        return ::operator new((c + 1) * kStep);
    }
    // The size must equal the one given to Take, since it alone decides between list and heap.
    void Give(void* frame, std::size_t size) noexcept {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses) {
            ::operator delete(frame);
            return;
        }
        Block* b = static_cast<Block*>(frame);
        b->next = _free[c];
        _free[c] = b;
    }

private:
    struct Block {
        Block* next;
    };
    // Sizes 1 to 64 give class 0 and 65 gives class 1; zero is handled apart because 0 - 1 would
    // wrap around.
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
    Block* _free[kClasses] = {};
};

RoutineFrames& Frames() {
    thread_local RoutineFrames frames;
    return frames;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return Frames().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    Frames().Give(frame, size);
}

void Routine::promise_type::WaitAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) const noexcept {
    // Through the shared state, a wait inside an awaited routine is recorded where the outermost
    // routine keeps its own.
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
    // The deadline is absolute: at game time 12.0, a wait of 0.5 stores 12.5.
    return {this, RoutineWait::GameSeconds, Time::timeAsDouble() + w.seconds, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    return {this, RoutineWait::RealSeconds, Time::realtimeAsDouble() + w.seconds, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitUntil& w) {
    // Only the address is kept; a WaitUntil temporary in the co_await expression lives in the
    // coroutine frame until the wait ends.
    return {this, RoutineWait::Until, 0.0, &w.condition};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    return {this, RoutineWait::EndOfFrame, 0.0, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return {this, RoutineWait::NextFrame, 0.0, nullptr};
}

Routine::~Routine() {
    // The handle is null after a move or Release, so the frame has one owner.
    if (_handle)
        _handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = _handle.promise();
    // The child must adopt the parent's state before it runs, or its waits would land in its own.
    // Returning its handle starts it at once without nesting a resume call.
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->leaf = _handle;
    return _handle;
}

void Routine::await_resume() {
    // An exception that ended the child surfaces at the parent's co_await.
    if (_handle && _handle.promise().error)
        std::rethrow_exception(_handle.promise().error);
}
