#pragma once
// The tween engine's update method: owns every tween and sequence in fixed slot pools and
// advances them once per frame in the engine's tween phase. Game code uses platform/Tween.h;
// this header is for the handles' implementation, tests and tools.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

enum class TweenKind : uint8_t {
    Accessor,
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    LocalScale,
    Jump,
    LocalJump,
    PunchPosition,
    PunchRotation,
    PunchScale,
    DelayedCall,
};

enum class TweenSlotState : uint8_t { Free, Active, Nested, Dead };

// What tweens and sequences share: timing, ease, loops, target and callbacks.
struct TweenPlayback {
    uint32_t generation = 1;
    TweenSlotState state = TweenSlotState::Free;
    bool playing = true;
    bool started = false;     // has run (start values taken; settings locked)
    bool completed = false;   // reached its end (or, in a sequence, the end of this cycle)
    bool completing = false;  // inside Complete(): its callbacks may not complete it again
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;
    bool easeIsCurve = false;
    bool hasTarget = false;
    Ease ease = Ease::OutQuad;
    AnimationCurve curve;
    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    double elapsed = 0.0;  // seconds since it was started, delay included
    int createdFrame = 0;
    int cycle = 0;  // sequences: the loop cycle being played
    Ref<const Object> target;
    TweenCallback onComplete;
    TweenCallback onUpdate;
};

struct TweenSlot : TweenPlayback {
    TweenKind kind = TweenKind::DelayedCall;
    int valueCount = 0;
    bool fromGiven = false;
    bool quatEnd = false;  // rotations: `to` holds a quaternion rather than Euler angles
    Ref<SceneObject> object;
    TweenValue from;
    TweenValue to;
    float power = 0.0f;  // jump height, punch elasticity
    int count = 0;       // jumps, punch vibrato
    TweenGetter getter;
    TweenSetter setter;
    int owner = -1;  // sequence slot when nested
};

struct SequenceItem {
    bool isCallback = false;
    bool fired = false;
    float at = 0.0f;
    float span = 0.0f;
    uint32_t tween = 0;  // slot index
    uint32_t tweenGeneration = 0;
    TweenCallback callback;
};

struct SequenceSlot : TweenPlayback {
    float lastStart = 0.0f;  // where Join puts the next item
    std::vector<SequenceItem> items;
};

// Fixed-address slots in blocks, so a callback running inside a slot survives the pool growing.
template <class Slot>
class TweenSlotPool {
public:
    int size() const { return _size; }
    Slot& operator[](uint32_t i) { return _blocks[i / kBlock][i % kBlock]; }
    const Slot& operator[](uint32_t i) const { return _blocks[i / kBlock][i % kBlock]; }
    void Grow(int newSize) {
        while (_size < newSize) {
            if (_size % kBlock == 0)
                _blocks.push_back(std::make_unique<Slot[]>(kBlock));
            ++_size;
        }
    }

private:
    static constexpr int kBlock = 64;
    std::vector<std::unique_ptr<Slot[]>> _blocks;
    int _size = 0;
};

class TweenService : public EngineService {
public:
    static constexpr int kDefaultTweenCapacity = 200;
    static constexpr int kDefaultSequenceCapacity = 50;
    static constexpr uint32_t kSequenceBit = 0x80000000u;

    TweenService();

    // The engine's service, or null (logged) when InstallTweens was not called.
    static TweenService* Current();

    // --- the frame phase
    void AdvanceTweens() override;

    // --- capacity and settings
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const { return _tweens.size(); }
    int sequenceCapacity() const { return _sequences.size(); }
    int activeTweenCount() const;
    int activeSequenceCount() const;
    Ease defaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }

    // --- creating (used by the Tween statics)
    Tween CreateTween(TweenKind kind, SceneObject* object, float duration);
    Sequence CreateSequence();
    TweenSlot* FindTween(const Tween& handle);
    SequenceSlot* FindSequence(const Tween& handle);
    TweenPlayback* FindPlayback(const Tween& handle);
    // Settings may change only before the first run, and never on a nested tween.
    TweenPlayback* FindForSettings(const Tween& handle, const char* what);

    // --- sequences
    void AddToSequence(const Sequence& sequence, const Tween& tween, float at, bool join);
    void AddCallback(const Sequence& sequence, TweenCallback callback, float at);
    void AddInterval(const Sequence& sequence, float seconds);

    // --- control
    void Kill(const Tween& handle, bool complete);
    void Complete(const Tween& handle);
    void Restart(const Tween& handle);
    int KillAll(const Object* target, bool complete);

private:
    // Counts nested callbacks: while > 0, dead slots are not reused.
    struct BusyScope {
        explicit BusyScope(TweenService& s) : service(s) { ++service._busy; }
        ~BusyScope() { --service._busy; }
        TweenService& service;
    };

    void Step(uint32_t entry, float dt, float unscaledDt, int frame);
    void FinishIfComplete(uint32_t entry, uint32_t generation);
    bool GotoTween(uint32_t index, double time, bool endOfCycle, bool mayComplete);
    bool GotoSequence(uint32_t index, double time, bool endOfCycle);
    void ApplySequenceAt(uint32_t index, int cycle, double cycleTime);
    void BeginSequenceCycle(uint32_t index);
    void Startup(TweenSlot& slot);
    void Apply(TweenSlot& slot, float eased);
    float Eased(const TweenPlayback& p, float progress) const;
    void MarkDead(uint32_t entry);
    void Reclaim();
    uint32_t TakeTweenSlot();
    uint32_t TakeSequenceSlot();
    TweenPlayback& PlaybackOf(uint32_t entry);
    bool IsAliveEntry(uint32_t entry, uint32_t generation);

    TweenSlotPool<TweenSlot> _tweens;
    TweenSlotPool<SequenceSlot> _sequences;
    std::vector<uint32_t> _freeTweens;
    std::vector<uint32_t> _freeSequences;
    std::vector<uint32_t> _active;   // entries (sequences have kSequenceBit), in creation order
    std::vector<uint32_t> _pending;  // dead entries waiting to be reused
    Ease _defaultEase = Ease::OutQuad;
    int _busy = 0;
};
