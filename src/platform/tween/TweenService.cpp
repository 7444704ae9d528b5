// Slot pools, timelines (delay, loops, yoyo, sequences) and the per-frame update of tweens.
#include "platform/tween/TweenService.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace {
// An entry is a slot index plus one flag bit that tells the sequence pool from the tween pool; the
// mask strips the flag.
constexpr uint32_t kIndexMask = ~TweenService::kSequenceBit;
// Float sums of item starts and spans do not always round back exactly.
constexpr double kTimeSlack = 1e-5;

bool IsSequenceEntry(uint32_t entry) {
    return (entry & TweenService::kSequenceBit) != 0;
}
uint32_t IndexOf(uint32_t entry) {
    return entry & kIndexMask;
}

// Handle ids are entry + 1 in the index bits, so that 0 means no tween.
uint32_t EntryOfHandleId(uint32_t id) {
    // The tween in slot 0 has id 1, and the sequence in slot 0 has kSequenceBit + 1. An id of 0
    // would wrap around here, so callers rule it out first.
    return ((id & kIndexMask) - 1) | (id & TweenService::kSequenceBit);
}
uint32_t HandleIdOfEntry(uint32_t entry) {
    return (IndexOf(entry) + 1) | (entry & TweenService::kSequenceBit);
}

// Not clamped: eases that overshoot rely on it. From 0 to 10 at t = 1.2 gives 12.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

TweenValue LerpValue(const TweenValue& a, const TweenValue& b, float t, int count) {
    TweenValue out;
    for (int i = 0; i < count; ++i)
        out.v[i] = Lerp(a.v[i], b.v[i], t);
    return out;
}

Vec3 AsVec3(const TweenValue& v) {
    return {v.v[0], v.v[1], v.v[2]};
}
TweenValue FromVec3(Vec3 p) {
    return {{p.x, p.y, p.z, 0.0f}};
}
Quat AsQuat(const TweenValue& v) {
    return {v.v[0], v.v[1], v.v[2], v.v[3]};
}
TweenValue FromQuat(Quat q) {
    return {{q.x, q.y, q.z, q.w}};
}

// Height above the straight line of a jump at eased progress `t`: one parabola per hop.
float JumpArc(float t, float power, int jumps) {
    // With 2 jumps and t = 0.75, x is 1.5, the hop is 1 and u is 0.5, the top of the second hop,
    // so the height equals power. The clamp keeps an overshooting ease on the ground, and the min
    // keeps t = 1 at the end of the last hop instead of opening another.
    const float x = MathF::Clamp01(t) * static_cast<float>(jumps);
    const float hop = std::min(std::floor(x), static_cast<float>(jumps - 1));
    const float u = x - hop;
    return 4.0f * power * u * (1.0f - u);
}

// Fraction of the punch strength at progress `t`: 2 x vibrato half-swings of shrinking size,
// the ones back past rest scaled by the elasticity.
float PunchWave(float t, int vibrato, float elasticity) {
    // With vibrato 10 there are 20 half-swings. At t = 0.025 the first one peaks at 1; at t =
    // 0.075 the second peaks at -0.95 times the elasticity. Both ends return exactly 0, so a punch
    // finishes precisely on its rest value.
    if (t <= 0.0f || t >= 1.0f)
        return 0.0f;
    const int halves = 2 * std::max(vibrato, 1);
    const float x = t * static_cast<float>(halves);
    const int k = std::min(static_cast<int>(x), halves - 1);
    const float amplitude = 1.0f - static_cast<float>(k) / static_cast<float>(halves);
    const float sign = k % 2 == 0 ? 1.0f : -MathF::Clamp01(elasticity);
    return amplitude * sign * std::sin(MathF::PI * (x - static_cast<float>(k)));
}

bool IsObjectKind(TweenKind k) {
    return k != TweenKind::Accessor && k != TweenKind::DelayedCall;
}
bool IsPunch(TweenKind k) {
    return k == TweenKind::PunchPosition || k == TweenKind::PunchRotation ||
           k == TweenKind::PunchScale;
}
}  // namespace

void InstallTweens(Engine& engine) {
    // A repeated call keeps the service already there, along with its running tweens.
    if (engine.GetService<TweenService>() == nullptr)
        engine.AddService<TweenService>();
}

TweenService::TweenService() {
    SetCapacity(kDefaultTweenCapacity, kDefaultSequenceCapacity);
}

TweenService* TweenService::Current() {
    TweenService* service =
        Engine::HasCurrent() ? Engine::Current().GetService<TweenService>() : nullptr;
    if (service == nullptr)
        Log::Error("Tweens are not installed (call InstallTweens); tween ignored");
    return service;
}

// --- capacity

void TweenService::SetCapacity(int tweens, int sequences) {
    // Capacity only grows; a smaller number is ignored. Callbacks can start tweens and so get here
    // while callers up the stack hold references to slots, which means growth must leave existing
    // slots where they are.
    const int oldTweens = _tweens.size();
    const int oldSequences = _sequences.size();
    if (tweens > oldTweens) {
        _tweens.Grow(tweens);
        _freeTweens.reserve(static_cast<size_t>(tweens));
        // Highest first, so the lowest new slot is taken first.
        for (int i = tweens - 1; i >= oldTweens; --i) {
            _freeTweens.push_back(static_cast<uint32_t>(i));
        }
    }
    if (sequences > oldSequences) {
        _sequences.Grow(sequences);
        for (int i = oldSequences; i < sequences; ++i) {
            _sequences[static_cast<uint32_t>(i)].items.reserve(8);
        }
        _freeSequences.reserve(static_cast<size_t>(sequences));
        for (int i = sequences - 1; i >= oldSequences; --i) {
            _freeSequences.push_back(static_cast<uint32_t>(i));
        }
    }
    const size_t total = static_cast<size_t>(_tweens.size() + _sequences.size());
    // An entry stands at most once in each list, since its slot is reused only after Reclaim has
    // removed it. Room for every slot therefore keeps pushes during a frame from allocating.
    _active.reserve(total);
    _pending.reserve(total);
}

int TweenService::activeTweenCount() const {
    return static_cast<int>(std::count_if(_active.begin(), _active.end(), [this](uint32_t e) {
        return !IsSequenceEntry(e) && _tweens[IndexOf(e)].state == TweenSlotState::Active;
    }));
}

int TweenService::activeSequenceCount() const {
    return static_cast<int>(std::count_if(_active.begin(), _active.end(), [this](uint32_t e) {
        return IsSequenceEntry(e) && _sequences[IndexOf(e)].state == TweenSlotState::Active;
    }));
}

uint32_t TweenService::TakeTweenSlot() {
    // Dead slots are recycled before the pool grows, but not while busy: Reclaim compacts the list
    // being walked and resets slots whose callbacks may still be running. In that case the pool
    // doubles even if dead slots are waiting.
    if (_freeTweens.empty() && _busy == 0)
        Reclaim();
    if (_freeTweens.empty()) {
        const int old = _tweens.size();
        const int grown = std::max(8, old * 2);
        Log::Warningf(
            "Tween capacity of {} tweens reached; raised to {} (set it with "
            "Tween::SetCapacity)",
            old, grown);
        SetCapacity(grown, _sequences.size());
    }
    const uint32_t index = _freeTweens.back();
    _freeTweens.pop_back();
    return index;
}

uint32_t TweenService::TakeSequenceSlot() {
    if (_freeSequences.empty() && _busy == 0)
        Reclaim();
    if (_freeSequences.empty()) {
        const int old = _sequences.size();
        const int grown = std::max(4, old * 2);
        Log::Warningf(
            "Tween capacity of {} sequences reached; raised to {} (set it with "
            "Tween::SetCapacity)",
            old, grown);
        SetCapacity(_tweens.size(), grown);
    }
    const uint32_t index = _freeSequences.back();
    _freeSequences.pop_back();
    return index;
}

// Drops dead entries from the active list and returns their slots to the free lists.
void TweenService::Reclaim() {
    // Tweens that joined a sequence are Nested, so they leave the active list here too, although
    // their slots stay in use; from then on only their sequence reaches them.
    _active.erase(std::remove_if(
                      _active.begin(), _active.end(),
                      [this](uint32_t e) { return PlaybackOf(e).state != TweenSlotState::Active; }),
                  _active.end());
    for (uint32_t entry : _pending) {
        const uint32_t index = IndexOf(entry);
        if (IsSequenceEntry(entry)) {
            SequenceSlot& s = _sequences[index];
            const uint32_t generation = s.generation;
            // The item vector is taken out before the slot is reset and put back empty, so its
            // allocated memory serves the next sequence. The clear destroys the stored callbacks.
            std::vector<SequenceItem> items = std::move(s.items);
            items.clear();
            s = SequenceSlot();
            s.items = std::move(items);
            s.generation = generation;
            _freeSequences.push_back(index);
        } else {
            TweenSlot& t = _tweens[index];
            // The generation outlives the reset. MarkDead has already raised it, so handles to the
            // old tween cannot match the next one in this slot.
            const uint32_t generation = t.generation;
            t = TweenSlot();
            t.generation = generation;
            _freeTweens.push_back(index);
        }
    }
    _pending.clear();
}

// --- creating and finding

Tween TweenService::CreateTween(TweenKind kind, SceneObject* object, float duration) {
    const uint32_t index = TakeTweenSlot();
    TweenSlot& t = _tweens[index];
    t.state = TweenSlotState::Active;
    t.kind = kind;
    t.duration = std::max(0.0f, duration);
    // PunchWave reads its progress as time and shapes the swing itself, so the default ease is not
    // applied to punches.
    t.ease = IsPunch(kind) ? Ease::Linear : _defaultEase;
    // Step adds no time in the frame a tween was created, so its first update shows the very
    // start.
    t.createdFrame = Time::frameCount();
    if (object != nullptr) {
        t.object = object;
        // The animated object doubles as the target, so the tween dies with it and KillAll can
        // find it by that object.
        t.target = object;
        t.hasTarget = true;
    }
    _active.push_back(index);
    return Tween(HandleIdOfEntry(index), t.generation);
}

Sequence TweenService::CreateSequence() {
    const uint32_t index = TakeSequenceSlot();
    SequenceSlot& s = _sequences[index];
    s.state = TweenSlotState::Active;
    // Linear here, not the default ease: the items have eases of their own, and a sequence ease
    // would bend their timing as well.
    s.ease = Ease::Linear;
    s.createdFrame = Time::frameCount();
    const uint32_t entry = index | kSequenceBit;
    _active.push_back(entry);
    return Sequence(HandleIdOfEntry(entry), s.generation);
}

TweenPlayback& TweenService::PlaybackOf(uint32_t entry) {
    if (IsSequenceEntry(entry))
        return _sequences[IndexOf(entry)];
    return _tweens[IndexOf(entry)];
}

bool TweenService::IsAliveEntry(uint32_t entry, uint32_t generation) {
    const TweenPlayback& p = PlaybackOf(entry);
    // A nested tween still counts as alive, so callers that must not touch one have to check for
    // that state themselves.
    return p.generation == generation &&
           (p.state == TweenSlotState::Active || p.state == TweenSlotState::Nested);
}

TweenPlayback* TweenService::FindPlayback(const Tween& handle) {
    // Empty handles, indexes outside the pool and outdated generations all give null, which
    // callers treat as nothing to do.
    if (handle._id == 0)
        return nullptr;
    const uint32_t entry = EntryOfHandleId(handle._id);
    const int size = IsSequenceEntry(entry) ? _sequences.size() : _tweens.size();
    if (static_cast<int>(IndexOf(entry)) >= size)
        return nullptr;
    return IsAliveEntry(entry, handle._generation) ? &PlaybackOf(entry) : nullptr;
}

TweenSlot* TweenService::FindTween(const Tween& handle) {
    if ((handle._id & kSequenceBit) != 0)
        return nullptr;
    return static_cast<TweenSlot*>(FindPlayback(handle));
}

SequenceSlot* TweenService::FindSequence(const Tween& handle) {
    if ((handle._id & kSequenceBit) == 0)
        return nullptr;
    return static_cast<SequenceSlot*>(FindPlayback(handle));
}

TweenPlayback* TweenService::FindForSettings(const Tween& handle, const char* what) {
    TweenPlayback* p = FindPlayback(handle);
    if (p == nullptr)
        return nullptr;
    // Settings are fixed once a tween joins a sequence, because its span has been added to the
    // sequence's timeline, and once it has started, because Startup has already worked out its end
    // values. A dead handle is passed over without a warning.
    if (p->state == TweenSlotState::Nested) {
        Log::Warningf("Tween {} ignored: the tween is inside a sequence", what);
        return nullptr;
    }
    if (p->started) {
        Log::Warningf("Tween {} ignored: the tween has already started", what);
        return nullptr;
    }
    return p;
}

// --- sequences

void TweenService::AddToSequence(const Sequence& sequence, const Tween& tween, float at,
                                 bool join) {
    SequenceSlot* s = FindSequence(sequence);
    if (s == nullptr)
        return;
    if (s->started) {
        Log::Warning("Sequence change ignored: the sequence has already started");
        return;
    }
    if ((tween._id & kSequenceBit) != 0) {
        Log::Warning("Sequence change ignored: a sequence cannot hold another sequence");
        return;
    }
    TweenSlot* t = FindTween(tween);
    if (t == nullptr || t->state != TweenSlotState::Active || t->started) {
        Log::Warning("Sequence change ignored: only a tween that has not run can join a sequence");
        return;
    }
    if (t->loops < 0) {
        // A loop count of -1 would make the span below negative.
        Log::Warning("A tween with infinite loops plays one cycle inside a sequence");
        t->loops = 1;
    }
    const uint32_t seqIndex = IndexOf(EntryOfHandleId(sequence._id));
    // A negative time means append. Appending tweens of 1 and 2 seconds places them at 0 and 1 and
    // makes the duration 3; joining one of 0.5 seconds then puts it at 1, beside the second, and
    // the duration stays 3.
    const float start = join ? s->lastStart : (at < 0.0f ? s->duration : at);
    SequenceItem& item = s->items.emplace_back();
    item.at = start;
    // The tween's own delay and loops are part of its span: a delay of 0.5 and two loops of 1
    // second take 2.5.
    item.span = t->delay + t->duration * static_cast<float>(t->loops);
    item.tween = IndexOf(EntryOfHandleId(tween._id));
    item.tweenGeneration = t->generation;
    s->lastStart = start;
    s->duration = std::max(s->duration, start + item.span);
    // Step passes over nested tweens, so from here the sequence's playhead is the only clock that
    // moves this one.
    t->state = TweenSlotState::Nested;
    t->owner = static_cast<int>(seqIndex);
    // The sequence takes on the first target it meets, so it is dropped when that object is
    // destroyed and KillAll finds it by that target.
    if (!s->hasTarget && t->hasTarget) {
        s->target = t->target;
        s->hasTarget = true;
    }
}

void TweenService::AddCallback(const Sequence& sequence, TweenCallback callback, float at) {
    SequenceSlot* s = FindSequence(sequence);
    if (s == nullptr)
        return;
    if (s->started) {
        Log::Warning("Sequence change ignored: the sequence has already started");
        return;
    }
    SequenceItem& item = s->items.emplace_back();
    item.isCallback = true;
    item.at = at < 0.0f ? s->duration : at;
    item.callback = std::move(callback);
    // A callback past the end lengthens the sequence, but lastStart is left alone, so a later join
    // still lines up with the previous tween.
    s->duration = std::max(s->duration, item.at);
}

void TweenService::AddInterval(const Sequence& sequence, float seconds) {
    SequenceSlot* s = FindSequence(sequence);
    if (s == nullptr)
        return;
    if (s->started) {
        Log::Warning("Sequence change ignored: the sequence has already started");
        return;
    }
    // A gap needs no item: it moves the end, which is where the next append goes.
    s->duration += std::max(0.0f, seconds);
}

// --- control

void TweenService::MarkDead(uint32_t entry) {
    TweenPlayback& p = PlaybackOf(entry);
    if (p.state == TweenSlotState::Dead || p.state == TweenSlotState::Free)
        return;
    // The new generation cuts off every handle at once, while the slot keeps its contents until
    // Reclaim, so a callback can kill the very tween that is calling it. Zero is skipped when the
    // counter wraps.
    p.state = TweenSlotState::Dead;
    ++p.generation;
    if (p.generation == 0)
        p.generation = 1;
    _pending.push_back(entry);
    if (IsSequenceEntry(entry)) {
        SequenceSlot& s = _sequences[IndexOf(entry)];
        for (SequenceItem& item : s.items) {
            if (item.isCallback)
                continue;
            TweenSlot& t = _tweens[item.tween];
            if (t.generation == item.tweenGeneration && t.state == TweenSlotState::Nested) {
                // This goes one level deep at most, because a sequence cannot hold another
                // sequence.
                MarkDead(item.tween);
            }
        }
    }
}

void TweenService::Kill(const Tween& handle, bool complete) {
    TweenPlayback* p = FindPlayback(handle);
    if (p == nullptr)
        return;
    if (p->state == TweenSlotState::Nested) {
        Log::Warning("Tween kill ignored: the tween is inside a sequence (kill the sequence)");
        return;
    }
    if (complete)
        Complete(handle);
    // Looked up again because completing may already have ended the tween, through auto-kill or
    // its own callback. One with auto-kill off is still there and is killed now.
    if (FindPlayback(handle) != nullptr)
        MarkDead(EntryOfHandleId(handle._id));
}

void TweenService::Complete(const Tween& handle) {
    TweenPlayback* p = FindPlayback(handle);
    if (p == nullptr)
        return;
    if (p->state == TweenSlotState::Nested) {
        Log::Warning("Tween complete ignored: the tween is inside a sequence");
        return;
    }
    // The completing flag stops a callback that completes its own tween from coming back in here
    // without end.
    if (p->completed || p->completing)
        return;
    BusyScope busy(*this);
    p->completing = true;
    // Copied before any callback runs, because the handle is a reference and a callback may
    // overwrite the Tween it refers to.
    const uint32_t entry = EntryOfHandleId(handle._id);
    const uint32_t generation = handle._generation;
    if (IsSequenceEntry(entry)) {
        GotoSequence(IndexOf(entry), p->elapsed, true);
    } else {
        GotoTween(IndexOf(entry), p->elapsed, true, true);
    }
    // The slot stays put while busy; its generation says whether it is still this tween.
    if (p->generation == generation)
        p->completing = false;
    FinishIfComplete(entry, generation);
}

void TweenService::Restart(const Tween& handle) {
    TweenPlayback* p = FindPlayback(handle);
    if (p == nullptr || p->state == TweenSlotState::Nested)
        return;
    BusyScope busy(*this);
    const uint32_t entry = EntryOfHandleId(handle._id);
    // Elapsed time includes the delay, so a restarted tween waits through it again. The start
    // values found by Startup are kept, not read anew.
    p->elapsed = 0.0;
    p->completed = false;
    p->playing = true;
    // Nothing has been shown yet, so there is nothing to put back.
    if (!p->started)
        return;
    if (IsSequenceEntry(entry)) {
        SequenceSlot& s = _sequences[IndexOf(entry)];
        s.cycle = 0;
        // Rewind as a restart loop does, then show the start.
        const LoopType type = s.loopType;
        // BeginSequenceCycle rewinds the items only for this loop type, so it is swapped in for
        // the call; a yoyo sequence would otherwise stay where it was.
        s.loopType = LoopType::Restart;
        BeginSequenceCycle(IndexOf(entry));
        s.loopType = type;
    } else {
        GotoTween(IndexOf(entry), 0.0, false, false);
    }
}

int TweenService::KillAll(const Object* target, bool complete) {
    int killed = 0;
    BusyScope busy(*this);
    // The count is taken first, so tweens started by completion callbacks survive. Indexing is
    // used because those callbacks can append to the list and move its storage.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t entry = _active[i];
        TweenPlayback& p = PlaybackOf(entry);
        // Nested tweens are not matched or counted one by one; they go when their sequence does.
        if (p.state != TweenSlotState::Active)
            continue;
        // A destroyed target reads as null, so it never matches a live one (and its memory,
        // freed at the end of its frame, is never touched).
        if (target != nullptr && (!p.hasTarget || p.target.get() != target))
            continue;
        Kill(Tween(HandleIdOfEntry(entry), p.generation), complete);
        ++killed;
    }
    return killed;
}

// --- the frame phase

void TweenService::AdvanceTweens() {
    const float dt = Time::deltaTime();
    const float unscaledDt = Time::unscaledDeltaTime();
    const int frame = Time::frameCount();
    {
        BusyScope busy(*this);
        // Tweens started by callbacks in this pass wait for the next frame.
        const size_t count = _active.size();
        for (size_t i = 0; i < count; ++i)
            Step(_active[i], dt, unscaledDt, frame);
    }
    // The busy scope has closed by now, so no callback from this pass is still using a slot that
    // gets reset.
    if (!_pending.empty())
        Reclaim();
}

void TweenService::Step(uint32_t entry, float dt, float unscaledDt, int frame) {
    TweenPlayback& p = PlaybackOf(entry);
    if (p.state != TweenSlotState::Active)
        return;
    // This comes before the playing check, so a paused tween whose target is gone is dropped as
    // well. No completion callback runs. hasTarget tells a destroyed target from one that was
    // never set.
    if (p.hasTarget && !p.target) {
        MarkDead(entry);
        return;
    }
    if (!p.playing)
        return;
    const uint32_t generation = p.generation;
    if (p.createdFrame != frame)
        p.elapsed += p.unscaled ? unscaledDt : dt;
    if (IsSequenceEntry(entry)) {
        GotoSequence(IndexOf(entry), p.elapsed, false);
    } else {
        GotoTween(IndexOf(entry), p.elapsed, false, true);
    }
    FinishIfComplete(entry, generation);
}

void TweenService::FinishIfComplete(uint32_t entry, uint32_t generation) {
    // The callbacks may have killed the tween, or restarted it, which clears completed; in both
    // cases there is nothing to finish.
    if (!IsAliveEntry(entry, generation))
        return;
    TweenPlayback& p = PlaybackOf(entry);
    if (!p.completed)
        return;
    if (p.autoKill) {
        MarkDead(entry);
    } else {
        // The tween stops but keeps its slot and handle, so it can be restarted.
        p.playing = false;
    }
}

float TweenService::Eased(const TweenPlayback& p, float progress) const {
    if (progress <= 0.0f)
        progress = 0.0f;
    if (progress >= 1.0f)
        progress = 1.0f;
    if (!p.easeIsCurve)
        return EaseValue(p.ease, progress);
    if (p.curve.empty())
        return progress;
    // Progress is spread over the curve's own key times: with keys from 0 to 2, progress 0.5
    // samples at 1. The result is not clamped, so a curve may overshoot or end somewhere other
    // than 1.
    return p.curve.Evaluate(Lerp(p.curve.firstTime(), p.curve.lastTime(), progress));
}

// Shows the tween at `time` seconds since its start (delay included). With `endOfCycle`, at the
// end of its last cycle (or of the current one, for infinite loops). Returns true at the end.
bool TweenService::GotoTween(uint32_t index, double time, bool endOfCycle, bool mayComplete) {
    TweenSlot& t = _tweens[index];
    const uint32_t generation = t.generation;
    // During the delay a tween that has not started is left alone, so its start value is read when
    // the delay ends. One that has started is being rewound and shows its start again.
    if (!endOfCycle && time < t.delay) {
        if (t.started)
            Apply(t, Eased(t, 0.0f));
        return false;
    }
    if (!t.started)
        Startup(t);
    const double local = std::max(0.0, time - t.delay);
    const double duration = t.duration;
    int cycle = 0;
    double progress = 1.0;
    bool end = false;
    if (endOfCycle) {
        // Finite loops go to the last cycle. Infinite ones stop at the end of the cycle they are
        // in, which matters for yoyo, where odd cycles end at the start value.
        cycle =
            t.loops < 0 ? (duration > 0.0 ? static_cast<int>(local / duration) : 0) : t.loops - 1;
        // With duration 1 and 3 loops, local time 2.25 gives cycle 2 and progress 0.25, while 3.0
        // gives cycle 2, progress 1 and the end. A zero duration ends at once, even with infinite
        // loops, and so avoids dividing by zero.
        end = true;
    } else if (duration <= 0.0 || (t.loops >= 0 && local >= duration * t.loops - kTimeSlack)) {
        cycle = t.loops < 0 ? 0 : t.loops - 1;
        end = true;
    } else {
        cycle = static_cast<int>(local / duration);
        progress = (local - cycle * duration) / duration;
    }
    // Progress is mirrored before easing, so the way back retraces the way out. A yoyo of 2 loops
    // therefore finishes on its start value.
    if (t.loopType == LoopType::Yoyo && cycle % 2 == 1)
        progress = 1.0 - progress;
    if (t.kind != TweenKind::DelayedCall)
        Apply(t, Eased(t, static_cast<float>(progress)));
    if (t.onUpdate) {
        t.onUpdate();
        // The callback may have killed the tween, and then its onComplete must not run.
        if (t.generation != generation)
            return false;
    }
    if (end && mayComplete && !t.completed) {
        // Set before the call, so that a Restart from inside onComplete can clear it and have that
        // last.
        t.completed = true;
        if (t.onComplete)
            t.onComplete();
    }
    return end;
}

void TweenService::Startup(TweenSlot& t) {
    // Runs once per tween. A second run would add a relative offset again, or read a converted
    // quaternion as Euler angles.
    t.started = true;
    SceneObject* o = t.object.get();
    const auto relativeTo = [&t](int count) {
        if (!t.relative)
            return;
        // The start must be read before this: from 2 with a relative 3 ends at 5.
        for (int i = 0; i < count; ++i)
            t.to.v[i] += t.from.v[i];
    };
    switch (t.kind) {
        case TweenKind::Accessor:
            if (!t.fromGiven && t.getter)
                t.from = t.getter();
            relativeTo(t.valueCount);
            break;
        case TweenKind::Position:
        case TweenKind::Jump:
            if (o)
                t.from = FromVec3(o->position());
            relativeTo(3);
            break;
        case TweenKind::LocalPosition:
        case TweenKind::LocalJump:
        case TweenKind::PunchPosition:
            if (o)
                t.from = FromVec3(o->localPosition());
            // For a punch, `to` is a strength and not an end value, so a relative setting changes
            // nothing.
            if (!IsPunch(t.kind))
                relativeTo(3);
            break;
        case TweenKind::LocalScale:
        case TweenKind::PunchScale:
            if (o)
                t.from = FromVec3(o->localScale());
            if (!IsPunch(t.kind))
                relativeTo(3);
            break;
        case TweenKind::PunchRotation:
            if (o)
                t.from = FromVec3(o->localEulerAngles());
            break;
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            if (!o)
                break;
            const Quat start = t.kind == TweenKind::Rotation ? o->rotation() : o->localRotation();
            Quat end;
            if (t.quatEnd) {
                // A relative quaternion is multiplied on the right and so turns about the object's
                // own axes, whereas relative Euler angles are added one by one before conversion.
                end = t.relative ? start * AsQuat(t.to) : AsQuat(t.to);
            } else {
                const Vec3 euler = AsVec3(t.to);
                end = Quat::Euler(t.relative ? start.eulerAngles() + euler : euler);
            }
            t.from = FromQuat(start);
            t.to = FromQuat(end);
            break;
        }
        case TweenKind::DelayedCall:
            break;
    }
}

void TweenService::Apply(TweenSlot& t, float e) {
    if (t.kind == TweenKind::Accessor) {
        if (t.setter)
            t.setter(LerpValue(t.from, t.to, e, t.valueCount));
        return;
    }
    if (!IsObjectKind(t.kind))
        return;
    SceneObject* o = t.object.get();
    // The object can be gone while the tween still runs, for instance inside a sequence that
    // follows another target; then nothing is written.
    if (o == nullptr)
        return;
    const Vec3 from = AsVec3(t.from);
    const Vec3 to = AsVec3(t.to);
    switch (t.kind) {
        case TweenKind::Position:
            o->SetPosition(Vec3::LerpUnclamped(from, to, e));
            break;
        case TweenKind::LocalPosition:
            o->SetLocalPosition(Vec3::LerpUnclamped(from, to, e));
            break;
        case TweenKind::LocalScale:
            o->SetLocalScale(Vec3::LerpUnclamped(from, to, e));
            break;
        case TweenKind::Rotation:
            o->SetRotation(Quat::SlerpUnclamped(AsQuat(t.from), AsQuat(t.to), e));
            break;
        case TweenKind::LocalRotation:
            o->SetLocalRotation(Quat::SlerpUnclamped(AsQuat(t.from), AsQuat(t.to), e));
            break;
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            Vec3 p = Vec3::LerpUnclamped(from, to, e);
            // Only the height gets the arc; the rest follows the straight line. For jumps, count
            // and power are the hops and their height.
            p.y += JumpArc(e, t.power, t.count);
            if (t.kind == TweenKind::Jump) {
                o->SetPosition(p);
            } else {
                o->SetLocalPosition(p);
            }
            break;
        }
        case TweenKind::PunchPosition:
        case TweenKind::PunchRotation:
        case TweenKind::PunchScale: {
            // For punches, count holds the vibrato and power the elasticity. The offset is added
            // to the rest value, and for rotations that sum is in Euler angles.
            const Vec3 p = from + to * PunchWave(e, t.count, t.power);
            if (t.kind == TweenKind::PunchPosition) {
                o->SetLocalPosition(p);
            } else if (t.kind == TweenKind::PunchScale) {
                o->SetLocalScale(p);
            } else {
                o->SetLocalRotation(Quat::Euler(p));
            }
            break;
        }
        default:
            break;
    }
}

// --- sequences

bool TweenService::GotoSequence(uint32_t index, double time, bool endOfCycle) {
    SequenceSlot& s = _sequences[index];
    const uint32_t generation = s.generation;
    // The sequence does not count as started during its first delay, so items can still be added.
    if (!endOfCycle && time < s.delay)
        return false;
    // From here the add methods refuse changes, so the item list cannot be reallocated while
    // callbacks run and references into it hold.
    s.started = true;
    const double local = std::max(0.0, time - s.delay);
    const double duration = s.duration;
    int cycle = 0;
    double cycleTime = duration;
    bool end = false;
    if (endOfCycle) {
        // An infinite sequence completes the cycle it is in and does not fall behind one it has
        // already reached.
        cycle = s.loops < 0
                    ? std::max(s.cycle, duration > 0.0 ? static_cast<int>(local / duration) : 0)
                    : s.loops - 1;
        end = true;
    } else if (duration <= 0.0 || (s.loops >= 0 && local >= duration * s.loops - kTimeSlack)) {
        cycle = s.loops < 0 ? s.cycle : s.loops - 1;
        end = true;
    } else {
        // With duration 2 and 3 loops, local time 4.5 gives cycle 2 at 0.5. If the last update was
        // in cycle 1, the loop below first plays that one to its end.
        cycle = static_cast<int>(local / duration);
        cycleTime = local - cycle * duration;
    }
    // Finish every cycle passed over, so each one's callbacks run.
    while (s.cycle < cycle) {
        ApplySequenceAt(index, s.cycle, duration);
        // Any callback may kill the sequence. Its slot is still readable while busy, but the
        // changed generation says to stop.
        if (s.generation != generation)
            return false;
        ++s.cycle;
        BeginSequenceCycle(index);
        if (s.generation != generation)
            return false;
    }
    ApplySequenceAt(index, cycle, cycleTime);
    if (s.generation != generation)
        return false;
    if (s.onUpdate) {
        s.onUpdate();
        if (s.generation != generation)
            return false;
    }
    if (end && !s.completed) {
        s.completed = true;
        if (s.onComplete)
            s.onComplete();
    }
    return end;
}

void TweenService::ApplySequenceAt(uint32_t index, int cycle, double cycleTime) {
    SequenceSlot& s = _sequences[index];
    const uint32_t generation = s.generation;
    const double duration = s.duration;
    const bool backward = s.loopType == LoopType::Yoyo && cycle % 2 == 1;
    double raw = duration > 0.0 ? cycleTime / duration : 1.0;
    // In a 4 second yoyo with a linear ease, cycle time 1 puts the playhead at 1 on the way out
    // and at 3 on the way back.
    if (backward)
        raw = 1.0 - raw;
    double x;
    // The ends bypass the ease, so the playhead lands exactly on 0 or the full duration even if a
    // curve ends elsewhere, and items at the very end are reached. A zero duration counts as the
    // end.
    if (raw >= 1.0) {
        x = duration;
    } else if (raw <= 0.0) {
        x = 0.0;
    } else {
        x = Eased(s, static_cast<float>(raw)) * duration;
    }
    // Items the playhead has not reached show their start; they go first, later ones first, so
    // that on a value several items animate the item under the playhead has the last word.
    for (size_t i = s.items.size(); i-- > 0;) {
        SequenceItem& item = s.items[i];
        if (item.isCallback || x >= item.at)
            continue;
        TweenSlot& t = _tweens[item.tween];
        // Items that have not started are skipped, because touching one would read its start
        // values before the earlier items have set them.
        if (t.generation != item.tweenGeneration || t.state != TweenSlotState::Nested ||
            !t.started || (t.hasTarget && !t.target)) {
            continue;
        }
        GotoTween(item.tween, 0.0, false, false);
        if (s.generation != generation)
            return;
    }
    for (size_t i = 0; i < s.items.size(); ++i) {
        SequenceItem& item = s.items[i];
        if (item.isCallback) {
            // Callbacks run only on forward passes and once per cycle. The slack lets one placed
            // at the end fire despite rounding, and the flag is set before the call so that a
            // nested update cannot fire it twice.
            if (!backward && !item.fired && x >= item.at - kTimeSlack) {
                item.fired = true;
                if (item.callback)
                    item.callback();
                if (s.generation != generation)
                    return;
            }
            continue;
        }
        TweenSlot& t = _tweens[item.tween];
        if (t.generation != item.tweenGeneration || t.state != TweenSlotState::Nested)
            continue;
        if (x < item.at)
            continue;
        // A finished item stays at its end until the playhead comes back.
        if (t.completed && x >= item.at + item.span)
            continue;
        // The clamp covers an ease that overshoots the item. A time within the slack of the span
        // is snapped to it, so rounding cannot leave the item just short of its end.
        double local = std::clamp(x - item.at, 0.0, static_cast<double>(item.span));
        if (local >= item.span - kTimeSlack)
            local = item.span;
        // Only this item is skipped when its target is gone; the others keep playing.
        if (t.hasTarget && !t.target)
            continue;
        // On the way back an item may reach its end again, but its onComplete must not run there.
        GotoTween(item.tween, local, false, !backward);
        if (s.generation != generation)
            return;
    }
}

void TweenService::BeginSequenceCycle(uint32_t index) {
    SequenceSlot& s = _sequences[index];
    const uint32_t generation = s.generation;
    for (SequenceItem& item : s.items) {
        // Clearing both flags lets callbacks and item completions happen again in the new cycle.
        item.fired = false;
        if (!item.isCallback)
            _tweens[item.tween].completed = false;
    }
    // For other loop types the values stay where the last cycle left them; a yoyo carries on from
    // there.
    if (s.loopType != LoopType::Restart)
        return;
    // Later items first, so the earliest start values win where items overlap.
    for (size_t i = s.items.size(); i-- > 0;) {
        SequenceItem& item = s.items[i];
        if (item.isCallback)
            continue;
        TweenSlot& t = _tweens[item.tween];
        // An item that has not started has no start value to go back to.
        if (t.generation != item.tweenGeneration || !t.started)
            continue;
        if (t.hasTarget && !t.target)
            continue;
        GotoTween(item.tween, 0.0, false, false);
        if (s.generation != generation)
            return;
    }
}
