// Animator state machines and the by-name registry of their events.
#include "platform/Animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/Time.h"

// --- controller

int AnimatorController::Layer::FindState(int nameHash) const {
    // The returned index is what transitions and the running layer state store, so the order of
    // states must not change once a controller is built.
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].nameHash == nameHash)
            return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < _parameters.size(); ++i) {
        if (_parameters[i].nameHash == nameHash)
            return static_cast<int>(i);
    }
    return -1;
}

// Validates the description while building, and stops at the first problem. On failure the result
// is null and `error` holds a path to the bad entry, such as "layers[0].states[2].name: empty"; on
// success `error` is left untouched. The half-built controller is local, so callers never see it.
std::shared_ptr<const AnimatorController> AnimatorController::Create(
    const AnimatorControllerDesc& desc, std::string& error) {
    auto c = std::shared_ptr<AnimatorController>(new AnimatorController());
    c->_name = desc.name;
    auto fail = [&](std::string text) {
        error = std::move(text);
        return nullptr;
    };

    // Parameters are read before layers because transition conditions are resolved to parameter
    // indexes further down.
    for (size_t i = 0; i < desc.parameters.size(); ++i) {
        const AnimatorParameterDesc& p = desc.parameters[i];
        const int hash = Animator::StringToHash(p.name);
        if (p.name.empty())
            return fail(fmt::format("parameters[{}].name: empty", i));
        // Uniqueness is tested by hash, the key used for lookups while running; two names with
        // equal hashes could not be told apart later.
        if (c->FindParameter(hash) >= 0) {
            return fail(fmt::format("parameters[{}].name: \"{}\" appears twice", i, p.name));
        }
        c->_parameters.push_back({p.name, hash, p.type, p.defaultValue});
    }
    if (desc.layers.empty())
        return fail("layers: a controller needs at least one layer");

    for (size_t li = 0; li < desc.layers.size(); ++li) {
        const AnimatorLayerDesc& ld = desc.layers[li];
        const std::string at = fmt::format("layers[{}]", li);
        Layer layer;
        layer.name = ld.name;
        if (ld.states.empty())
            return fail(at + ".states: a layer needs at least one state");
        for (size_t si = 0; si < ld.states.size(); ++si) {
            const AnimatorStateDesc& sd = ld.states[si];
            const std::string sat = fmt::format("{}.states[{}]", at, si);
            const int hash = Animator::StringToHash(sd.name);
            if (sd.name.empty())
                return fail(sat + ".name: empty");
            if (layer.FindState(hash) >= 0) {
                return fail(fmt::format("{}.name: \"{}\" appears twice", sat, sd.name));
            }
            // Written as a negated >= so that NaN is refused as well; a plain "< 0" would let it
            // through. Zero is accepted, and UpdateLayer treats it separately.
            if (!(sd.length >= 0.0f) || !std::isfinite(sd.length)) {
                return fail(
                    fmt::format("{}.length: {} is not a length in seconds", sat, sd.length));
            }
            // Zero and negative speeds pass: the first holds the state at its time, the second
            // runs it backwards.
            if (!std::isfinite(sd.speed))
                return fail(sat + ".speed: not a number");
            State s{sd.name, hash, sd.length, sd.loop, sd.speed, {}};
            for (size_t ei = 0; ei < sd.events.size(); ++ei) {
                const AnimatorStateEventDesc& ed = sd.events[ei];
                if (ed.function.empty()) {
                    return fail(fmt::format("{}.events[{}].function: empty", sat, ei));
                }
                if (!(ed.normalizedTime >= 0.0f && ed.normalizedTime <= 1.0f)) {
                    return fail(fmt::format("{}.events[{}].normalizedTime: {} is outside 0..1", sat,
                                            ei, ed.normalizedTime));
                }
                s.events.push_back(
                    {Animator::StringToHash(ed.function), ed.function, ed.normalizedTime});
            }
            layer.states.push_back(std::move(s));
        }
        // Without a named default the first state is the starting one; the check for an empty
        // state list above makes index 0 valid.
        layer.defaultState = 0;
        if (!ld.defaultState.empty()) {
            layer.defaultState = layer.FindState(Animator::StringToHash(ld.defaultState));
            if (layer.defaultState < 0) {
                return fail(fmt::format("{}.defaultState: no state \"{}\"", at, ld.defaultState));
            }
        }

        // Transitions that may start from any state are collected apart so that they can be placed
        // ahead of the others. UpdateLayer takes the first one that passes, so this order is their
        // priority.
        std::vector<Transition> fromAny;
        std::vector<Transition> fromState;
        for (size_t ti = 0; ti < ld.transitions.size(); ++ti) {
            const AnimatorTransitionDesc& td = ld.transitions[ti];
            const std::string tat = fmt::format("{}.transitions[{}]", at, ti);
            // A `from` of -1 means any state and stays when the description names no source; `to`
            // must be resolved below.
            Transition t{-1, -1, {}, td.hasExitTime, td.exitTime, td.canTransitionToSelf};
            if (!td.from.empty()) {
                t.from = layer.FindState(Animator::StringToHash(td.from));
                if (t.from < 0)
                    return fail(fmt::format("{}.from: no state \"{}\"", tat, td.from));
            }
            t.to = layer.FindState(Animator::StringToHash(td.to));
            if (t.to < 0)
                return fail(fmt::format("{}.to: no state \"{}\"", tat, td.to));
            // With neither an exit time nor a condition, nothing would hold the transition back
            // and it would be taken at the first update that reaches it.
            if (!td.hasExitTime && td.conditions.empty()) {
                return fail(tat +
                            ".conditions: a transition without an exit time needs a condition");
            }
            if (td.hasExitTime && !(td.exitTime >= 0.0f && std::isfinite(td.exitTime))) {
                return fail(
                    fmt::format("{}.exitTime: {} is not a normalised time", tat, td.exitTime));
            }
            for (size_t ci = 0; ci < td.conditions.size(); ++ci) {
                const AnimatorConditionDesc& cd = td.conditions[ci];
                const int p = c->FindParameter(Animator::StringToHash(cd.parameter));
                const std::string cat = fmt::format("{}.conditions[{}]", tat, ci);
                if (p < 0)
                    return fail(
                        fmt::format("{}.parameter: no parameter \"{}\"", cat, cd.parameter));
                const AnimatorParameterType type = c->_parameters[static_cast<size_t>(p)].type;
                // Triggers can only be tested for being set, bools for either value, and floats
                // only against a threshold. ConditionsHold relies on this, since it compares the
                // stored float without looking at the type.
                const bool fits = (type == AnimatorParameterType::Trigger &&
                                   cd.mode == AnimatorConditionMode::If) ||
                                  (type == AnimatorParameterType::Bool &&
                                   (cd.mode == AnimatorConditionMode::If ||
                                    cd.mode == AnimatorConditionMode::IfNot)) ||
                                  (type == AnimatorParameterType::Float &&
                                   (cd.mode == AnimatorConditionMode::Greater ||
                                    cd.mode == AnimatorConditionMode::Less));
                if (!fits) {
                    return fail(
                        fmt::format("{}.mode: does not fit the type of \"{}\"", cat, cd.parameter));
                }
                t.conditions.push_back({p, cd.mode, cd.threshold});
            }
            (t.from < 0 ? fromAny : fromState).push_back(std::move(t));
        }
        // Authored order is kept within each group: A to B, any to C, A to D is stored as any to
        // C, A to B, A to D.
        layer.transitions = std::move(fromAny);
        for (Transition& t : fromState)
            layer.transitions.push_back(std::move(t));
        c->_layers.push_back(std::move(layer));
    }
    return c;
}

// --- state info

bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    // A null name marks the empty info returned for a missing controller or layer; it matches no
    // state name.
    return name != nullptr && nameHash == Animator::StringToHash(stateName);
}

// --- animator

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Replaces all running state: parameter values go back to defaults, each layer enters its
    // default state, and warnings already given may be logged again. A null controller leaves the
    // animator empty, and Update then does nothing.
    _controller = std::move(controller);
    _layers.clear();
    _values.clear();
    _warned.clear();
    if (!_controller)
        return;
    for (const AnimatorController::Parameter& p : _controller->parameters()) {
        // Triggers start cleared whatever default the description gives, so none fires by itself
        // after loading.
        _values.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    }
    _layers.resize(_controller->layers().size());
    for (size_t i = 0; i < _layers.size(); ++i) {
        EnterState(static_cast<int>(i), _controller->layers()[i].defaultState, 0.0f);
    }
}

// The copy shares the immutable controller but starts over in the default states with default
// parameters; the other animator's progress is not carried across.
Animator::Animator(const Animator& other) : Component(other), speed(other.speed) {
    SetController(other._controller);
}

void Animator::OnFrameStep() {
    Update(Time::deltaTime());
}

// Every change of state goes through here. `fresh` lets the next update include events lying
// exactly at the entry time, and the raised epoch tells an update in progress that its state was
// left, even when the same state is entered again.
void Animator::EnterState(int layer, int state, float normalizedTime) {
    LayerState& l = _layers[static_cast<size_t>(layer)];
    l.state = state;
    l.normalizedTime = normalizedTime;
    l.fresh = true;
    ++l.epoch;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const int hash = StringToHash(stateName);
    // Searches beforehand only to log the readable name, which the hash overload no longer has.
    // With no controller or too high a layer this block is skipped and that overload logs the
    // problem. A negative layer means any layer.
    if (_controller && layer < layerCount()) {
        bool found = false;
        for (int i = 0; i < layerCount() && !found; ++i) {
            if (layer >= 0 && i != layer)
                continue;
            found = _controller->layers()[static_cast<size_t>(i)].FindState(hash) >= 0;
        }
        if (!found) {
            Log::Warningf("Animator on \"{}\": no state \"{}\" in layer {}", sceneObject().name(),
                          stateName, layer);
            return;
        }
    }
    Play(hash, layer, normalizedTime);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    if (!_controller || layer >= layerCount()) {
        Log::Warningf("Animator on \"{}\": no layer {} to play state {} in", sceneObject().name(),
                      layer, stateNameHash);
        return;
    }
    // With a negative layer, the first layer containing the state plays it and the rest are left
    // alone.
    for (int i = 0; i < layerCount(); ++i) {
        if (layer >= 0 && i != layer)
            continue;
        const int state = _controller->layers()[static_cast<size_t>(i)].FindState(stateNameHash);
        if (state < 0)
            continue;
        LayerState& l = _layers[static_cast<size_t>(i)];
        // kKeepTime leaves a state that is already playing undisturbed, while a different state
        // starts at 0. Any other time re-enters the state even if it is current, so its events can
        // fire again; non-finite times become 0.
        if (normalizedTime == kKeepTime) {
            if (l.state != state)
                EnterState(i, state, 0.0f);
        } else {
            EnterState(i, state, std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
        }
        return;
    }
    Log::Warningf("Animator on \"{}\": no state {} in layer {}", sceneObject().name(),
                  stateNameHash, layer);
}

// A parameter of another type counts as absent, so SetBool on a float parameter changes nothing
// and logs that the bool does not exist.
int Animator::ParameterIndex(int id, AnimatorParameterType type) const {
    if (!_controller)
        return -1;
    const int p = _controller->FindParameter(id);
    if (p < 0 || _controller->parameters()[static_cast<size_t>(p)].type != type)
        return -1;
    return p;
}

void Animator::Warn(std::string_view text) const {
    Log::Warningf("Animator on \"{}\": {}", sceneObject().name(), text);
}

// One list serves both parameter IDs and event function hashes, so each number is logged at most
// once per controller, whichever use came first.
bool Animator::FirstWarning(int id) {
    if (std::find(_warned.begin(), _warned.end(), id) != _warned.end())
        return false;
    _warned.push_back(id);
    return true;
}

void Animator::WarnOnce(int id, std::string_view kind, std::string_view name) {
    if (!FirstWarning(id))
        return;
    // Trigger calls pass only a hash, so the log shows the number in place of a name.
    if (name.empty()) {
        Warn(fmt::format("{} {} does not exist", kind, id));
    } else {
        Warn(fmt::format("{} \"{}\" does not exist", kind, name));
    }
}

void Animator::SetTrigger(int id) {
    const int p = ParameterIndex(id, AnimatorParameterType::Trigger);
    if (p < 0)
        return WarnOnce(id, "trigger", {});
    // The trigger stays set across updates until a transition that tests it is taken or
    // ResetTrigger clears it.
    _values[static_cast<size_t>(p)] = 1.0f;
}

void Animator::ResetTrigger(int id) {
    const int p = ParameterIndex(id, AnimatorParameterType::Trigger);
    if (p < 0)
        return WarnOnce(id, "trigger", {});
    _values[static_cast<size_t>(p)] = 0.0f;
}

// A missing trigger reads as not set and logs nothing, unlike the setters.
bool Animator::GetTriggerSet(int id) const {
    const int p = ParameterIndex(id, AnimatorParameterType::Trigger);
    return p >= 0 && _values[static_cast<size_t>(p)] != 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int id = StringToHash(name);
    const int p = ParameterIndex(id, AnimatorParameterType::Bool);
    if (p < 0)
        return WarnOnce(id, "bool", name);
    _values[static_cast<size_t>(p)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    const int p = ParameterIndex(StringToHash(name), AnimatorParameterType::Bool);
    return p >= 0 && _values[static_cast<size_t>(p)] != 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int id = StringToHash(name);
    const int p = ParameterIndex(id, AnimatorParameterType::Float);
    if (p < 0)
        return WarnOnce(id, "float", name);
    _values[static_cast<size_t>(p)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    const int p = ParameterIndex(StringToHash(name), AnimatorParameterType::Float);
    return p >= 0 ? _values[static_cast<size_t>(p)] : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!_controller || layer < 0 || layer >= layerCount())
        return {};
    const LayerState& l = _layers[static_cast<size_t>(layer)];
    const AnimatorController::State& s =
        _controller->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(l.state)];
    // The name is a pointer into the controller's own state, so the result must not outlive that
    // controller.
    return {&s.name, s.nameHash, l.normalizedTime, s.length, s.loop};
}

void Animator::Update(float deltaTime) {
    // An event handler may swap the controller; keep this one alive until the update is over.
    const std::shared_ptr<const AnimatorController> running = _controller;
    if (!running)
        return;
    // If a handler swaps the controller during one layer, the loop ends; the new controller's
    // layers first advance at the next update.
    for (int i = 0; i < layerCount() && _controller == running; ++i)
        UpdateLayer(i, deltaTime);
}

// Advances one layer in a fixed order: move the time, fire the events passed, then take at most
// one transition. Time is counted in state lengths: a 2 second state at speed 1 goes from 0.5 to
// 0.55 in a 0.1 second frame. On a loop it keeps growing past 1 rather than wrapping.
void Animator::UpdateLayer(int layer, float deltaTime) {
    const AnimatorController::Layer& data = _controller->layers()[static_cast<size_t>(layer)];
    LayerState& l = _layers[static_cast<size_t>(layer)];
    const AnimatorController::State& state = data.states[static_cast<size_t>(l.state)];

    const float from = l.normalizedTime;
    const bool fromInclusive = l.fresh;
    const float rate = speed * state.speed;
    float to = from;
    // A state of no length cannot be divided by. It jumps to 1 on its first forward step, passing
    // all its points at once, and then stays there, so its events do not repeat.
    if (state.length <= 0.0f) {
        to = rate > 0.0f && deltaTime > 0.0f ? std::max(from, 1.0f) : from;
    } else {
        to = from + deltaTime * rate / state.length;
    }
    // Stored before events fire: a handler may call Play, and writing the time or clearing `fresh`
    // afterwards would damage the state it entered.
    l.normalizedTime = to;
    l.fresh = false;
    // Taken before the events so that StillIn can detect a handler that changed the state.
    const unsigned epoch = l.epoch;
    // The second case lets a newly entered state with speed 0 fire events placed exactly at its
    // entry time. Backward movement fires nothing.
    if (to > from || (fromInclusive && to == from && deltaTime > 0.0f)) {
        FireEvents(layer, from, to, fromInclusive);
    }
    // An event handler may have changed the state; its transition checks start next update.
    if (!StillIn(data, layer, epoch))
        return;

    for (const AnimatorController::Transition& t : data.transitions) {
        if (t.from >= 0 && t.from != l.state)
            continue;
        // Without this, an any-state transition whose bool or float condition stays true would
        // restart its target at every update.
        if (t.from < 0 && t.to == l.state && !t.canTransitionToSelf)
            continue;
        // The exit time must be crossed in this very update; having passed it earlier is not
        // enough. If the conditions fail at that moment, a loop with an exit time below 1 offers
        // another chance on its next pass. A zero-length state never wraps, so it is judged as not
        // looping.
        if (t.hasExitTime && !ExitTimePassed(t, from, to, state.loop && state.length > 0.0f)) {
            continue;
        }
        if (!ConditionsHold(t))
            continue;
        // Triggers are used up only once the whole transition has passed, so a failed attempt
        // leaves them set. Parameters are shared by all layers, so a trigger used here is already
        // cleared for the layers updated after this one.
        for (const AnimatorController::Condition& c : t.conditions) {
            const auto& p = _controller->parameters()[static_cast<size_t>(c.parameter)];
            if (p.type == AnimatorParameterType::Trigger)
                _values[static_cast<size_t>(c.parameter)] = 0;
        }
        // The time beyond the exit point is not carried over, and further transitions wait for the
        // next update.
        EnterState(layer, t.to, 0.0f);
        return;
    }
}

// The layer's address is compared as well as the epoch because SetController rebuilds the
// counters, and a new controller's epoch could equal the old one. The bounds test must come before
// both lookups.
bool Animator::StillIn(const AnimatorController::Layer& data, int layer, unsigned epoch) const {
    return _controller && layer < layerCount() &&
           &data == &_controller->layers()[static_cast<size_t>(layer)] &&
           _layers[static_cast<size_t>(layer)].epoch == epoch;
}

void Animator::FireEvents(int layer, float from, float to, bool fromInclusive) {
    const AnimatorController::Layer& data = _controller->layers()[static_cast<size_t>(layer)];
    const unsigned epoch = _layers[static_cast<size_t>(layer)].epoch;
    const AnimatorController::State& state =
        data.states[static_cast<size_t>(_layers[static_cast<size_t>(layer)].state)];
    if (state.events.empty())
        return;
    // Each pass of an event's point (k + t on a loop, t once otherwise) in (from, to] fires it;
    // a long frame on a short loop fires a few at most, not hundreds.
    constexpr int kMaxLoopsPerUpdate = 4;
    const int firstLoop = state.loop ? static_cast<int>(std::floor(from)) : 0;
    // A step from 0.9 to 9.5 is cut to loops 0 through 4. Events of the later passes are dropped,
    // not postponed, because the layer's time has already moved to 9.5.
    const int lastLoop =
        state.loop ? std::min(static_cast<int>(std::floor(to)), firstLoop + kMaxLoopsPerUpdate) : 0;
    for (int loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const AnimatorController::Event& e : state.events) {
            const float at = static_cast<float>(loop) + e.normalizedTime;
            // Leaving out `from` keeps an event from firing twice when one update ends exactly on
            // it and the next begins there. A newly entered state includes it, as no earlier
            // update could have fired it.
            const bool passed = (at > from || (fromInclusive && at == from)) && at <= to;
            if (!passed)
                continue;
            // FirstWarning is asked only when nothing received the event, because asking already
            // marks the hash as logged.
            if (AnimationEvents::Send(sceneObject(), e.functionHash) == 0 &&
                FirstWarning(e.functionHash)) {
                Warn(fmt::format("no receiver for the event \"{}\" of state \"{}\"", e.function,
                                 state.name));
            }
            // The handler may have destroyed this animator or changed its state; the remaining
            // events of the old state are then skipped.
            if (!alive() || !StillIn(data, layer, epoch))
                return;
        }
    }
}

bool Animator::ExitTimePassed(const AnimatorController::Transition& t, float from, float to,
                              bool loop) const {
    // Subtracting the exit time puts each exit point on a whole number, so a higher floor means
    // one was crossed. With exit time 0.75, a step from 1.7 to 1.8 gives 0.95 and 1.05, floors 0
    // and 1, so it passes. The extra clause covers exit time 0 on entry, where both floors would
    // be 0.
    if (loop && t.exitTime < 1.0f) {
        // The exit point of any loop inside (from, to].
        return std::floor(to - t.exitTime) > std::floor(from - t.exitTime) ||
               (from == 0.0f && t.exitTime == 0.0f && to > 0.0f);
    }
    // Also used for loops with an exit time of 1 or more, which counts total passes: 2.5 is
    // crossed once, halfway through the third pass.
    return from < t.exitTime && t.exitTime <= to;
}

// All conditions must hold. An empty list holds, which is how a transition with only an exit time
// gets taken.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (const AnimatorController::Condition& c : t.conditions) {
        const float v = _values[static_cast<size_t>(c.parameter)];
        switch (c.mode) {
            case AnimatorConditionMode::If:
                if (v == 0.0f)
                    return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (v != 0.0f)
                    return false;
                break;
            case AnimatorConditionMode::Greater:
                // The negated comparison makes a NaN value fail, here and for Less.
                if (!(v > c.threshold))
                    return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(v < c.threshold))
                    return false;
                break;
        }
    }
    return true;
}

// --- events registry

namespace {
// The operation's type is erased: its bytes are kept here, and only the matching `invoke` can make
// sense of them, so the two must stay paired.
struct EventEntry {
    int functionHash;
    bool (*invoke)(Component&, const void*);
    std::array<unsigned char, 32> operation;
    size_t size;
};

std::vector<EventEntry>& Registry() {
    // Created on first use, so registrations made during static initialization work in whatever
    // order the source files are initialized.
    static std::vector<EventEntry> entries;
    return entries;
}
}  // namespace

void AnimationEvents::Add(int functionHash, Invoker invoker, const void* operation, size_t size) {
    EventEntry e{functionHash, invoker, {}, size};
    // Checked before the copy, which would otherwise run past the 32-byte array. An operation that
    // is too large is logged and left unregistered.
    if (size > e.operation.size()) {
        Log::Error("AnimationEvents: operation pointer too large to register");
        return;
    }
    std::memcpy(e.operation.data(), operation, size);
    // An identical second registration is ignored; otherwise one event would call the same handler
    // twice.
    for (const EventEntry& other : Registry()) {
        if (other.functionHash == functionHash && other.invoke == invoker && other.size == size &&
            std::memcmp(other.operation.data(), e.operation.data(), size) == 0) {
            return;
        }
    }
    Registry().push_back(e);
}

// Offers the event to each live component through every entry with this hash, so several handlers
// may answer. The result counts the invocations that returned true, and FireEvents logs a missing
// receiver when it is 0.
int AnimationEvents::Send(SceneObject& object, int functionHash) {
    int calls = 0;
    // Index by index: a handler may add components to the object.
    for (size_t i = 0; i < object.components().size(); ++i) {
        // Takes the component's own address rather than a reference to its slot, since adding
        // components can move the slots. The size is read again on each turn, so a component added
        // by a handler is offered the event too.
        Component* c = object.components()[i].get();
        if (!c->alive())
            continue;
        for (const EventEntry& e : Registry()) {
            if (e.functionHash == functionHash && e.invoke(*c, e.operation.data()))
                ++calls;
        }
    }
    return calls;
}
