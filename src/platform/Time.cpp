// The static clocks and the routine machinery's awaiters.
#include "platform/Time.h"

#include <algorithm>
#include <vector>

#include "platform/Engine.h"

namespace {
// Lets the static calls work without an engine: the setters then do nothing and targetFrameRate
// returns -1.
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

namespace {
// Free lists of routine frames in 64-byte size classes; larger frames go to the heap directly.
// Frames of a class are made in slabs and never given back before the thread ends, so a list
// that has grown to a level's peak (or was reserved for it) serves every later routine.
class RoutineFrames {
public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kClasses = 32;
    // Frames a slab holds when a list runs dry.
    static constexpr std::size_t kSlab = 8;

    ~RoutineFrames() {
        for (void* slab : _slabs)
            ::operator delete(slab);
    }
    // Pops a frame from the list of its size class. A size of 100 falls in class 1 and gets 128
    // bytes; 2048 is the largest size served from a list, and 2049 goes to the heap.
    void* Take(std::size_t size) {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses)
            return ::operator new(size);
        if (_free[c] == nullptr)
            AddSlab(c, kSlab);
        Block* b = _free[c];
        _free[c] = b->next;
        --_freeCount[c];
        return b;
    }
    // size must be the one passed to Take, as it alone decides between a free list and the heap.
    void Give(void* frame, std::size_t size) noexcept {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses) {
            ::operator delete(frame);
            return;
        }
        Push(c, frame);
    }
    void Reserve(std::size_t largestFrame, std::size_t framesPerClass) {
        const std::size_t last = std::min(ClassOf(largestFrame), kClasses - 1);
        for (std::size_t c = 0; c <= last; ++c) {
            // Counts frames that are free now, not those in use, so a reserve made while routines
            // are running comes on top of them.
            if (_freeCount[c] < framesPerClass)
                AddSlab(c, framesPerClass - _freeCount[c]);
        }
    }

private:
    // The link lives inside the free frame itself, so the lists need no memory of their own. It is
    // overwritten once the frame is handed out.
    struct Block {
        Block* next;
    };
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
    void Push(std::size_t c, void* frame) noexcept {
        Block* b = static_cast<Block*>(frame);
        b->next = _free[c];
        _free[c] = b;
        ++_freeCount[c];
    }
    void AddSlab(std::size_t c, std::size_t frames) {
        // Class c holds frames of (c + 1) * 64 bytes, so every block in a slab starts at a
        // multiple of 64 from its beginning.
        const std::size_t bytes = (c + 1) * kStep;
        char* slab = static_cast<char*>(::operator new(frames* bytes));
        _slabs.push_back(slab);
        for (std::size_t i = 0; i < frames; ++i)
            Push(c, slab + i * bytes);
    }

    Block* _free[kClasses] = {};
    std::size_t _freeCount[kClasses] = {};
    std::vector<void*> _slabs;
};

// One pool per thread, without locks. A frame must be released on the thread that made it, because
// the slab beneath it is freed when that thread's pool is destroyed.
RoutineFrames& Frames() {
    thread_local RoutineFrames frames;
    return frames;
}
}  // namespace

void Routine::ReserveFrames(std::size_t largestFrame, std::size_t framesPerClass) {
    Frames().Reserve(largestFrame, framesPerClass);
}

void* Routine::promise_type::operator new(std::size_t size) {
    return Frames().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    Frames().Give(frame, size);
}

// Records what the routine waits for in the state shared by the whole chain of nested routines. h
// is the innermost one, so it becomes the leaf, the handle to resume.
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
        // Only an end-of-frame wait notes the engine's epoch; other waits, and those without an
        // engine, keep 0.
        s.suspendEpoch = Engine::Current().endOfFrameEpoch();
    }
}

// The relative wait becomes an absolute time here: 2 seconds awaited at 10.5 gives 12.5.
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
    return {this, RoutineWait::GameSeconds, Time::timeAsDouble() + w.seconds, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    return {this, RoutineWait::RealSeconds, Time::realtimeAsDouble() + w.seconds, nullptr};
}
// Only a pointer to the condition is kept. It stays valid while suspended because an operand
// written in the co_await expression lives until that expression ends.
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitUntil& w) {
    return {this, RoutineWait::Until, 0.0, &w.condition};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    return {this, RoutineWait::EndOfFrame, 0.0, nullptr};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return {this, RoutineWait::NextFrame, 0.0, nullptr};
}

// Destroying the frame also destroys its locals, including any nested Routine it is still
// awaiting.
Routine::~Routine() {
    if (_handle)
        _handle.destroy();
}

// Starts a nested routine: it takes over the parent's state, remembers the parent as its
// continuation and becomes the leaf. The state has to be assigned before the leaf is set through
// it. Returning the handle resumes the child directly, without deepening the call stack.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = _handle.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    child.state->leaf = _handle;
    return _handle;
}

// Runs in the parent once it resumes, so an exception stored by the child surfaces at the parent's
// co_await.
void Routine::await_resume() {
    if (_handle && _handle.promise().error)
        std::rethrow_exception(_handle.promise().error);
}
