#pragma once
// Animator state machines (the state-machine pattern, driven by data).
//
// An AnimatorController is authored data: parameters (triggers, bools, floats) and layers, each a
// state machine of named states (length in seconds, loop flag, speed, events at normalised
// times) and transitions (from a state or from any state, fired by conditions on parameters
// and/or at an exit time). An Animator component runs one controller on its object: each frame
// step it advances every layer by Time::deltaTime() * speed and takes at most one transition per
// layer. Its current state per layer is observable (GetCurrentAnimatorStateInfo) for tests and
// the renderer.
//
// Normalised time counts whole plays: 0 is the start of a state, 1 its end, 2.5 the middle of
// its third loop. A trigger stays set until a transition that tests it fires (or ResetTrigger).
// A state event calls the operation registered under its name (AnimationEvents) on every
// component of the animator's object that registered it.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

// --- authored data

enum class AnimatorParameterType { Trigger, Bool, Float };

struct AnimatorParameterDesc {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0.0f;  // bools: non-zero is true

    TL_RECORD_FIELDS(AnimatorParameterDesc, t) {
        t.Field("name", &AnimatorParameterDesc::name).Required();
        t.Field("type", &AnimatorParameterDesc::type);
        t.Field("defaultValue", &AnimatorParameterDesc::defaultValue);
    }
};

enum class AnimatorConditionMode {
    If,       // trigger set, or bool true
    IfNot,    // bool false
    Greater,  // float above threshold
    Less,     // float below threshold
};

struct AnimatorConditionDesc {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;

    TL_RECORD_FIELDS(AnimatorConditionDesc, t) {
        t.Field("parameter", &AnimatorConditionDesc::parameter).Required();
        t.Field("mode", &AnimatorConditionDesc::mode);
        t.Field("threshold", &AnimatorConditionDesc::threshold);
    }
};

// Calls `function` when the state's normalised time passes `normalizedTime` (each loop).
struct AnimatorStateEventDesc {
    std::string function;
    float normalizedTime = 1.0f;

    TL_RECORD_FIELDS(AnimatorStateEventDesc, t) {
        t.Field("function", &AnimatorStateEventDesc::function).Required();
        t.Field("normalizedTime", &AnimatorStateEventDesc::normalizedTime).Range(0, 1);
    }
};

struct AnimatorStateDesc {
    std::string name;
    float length = 1.0f;  // seconds; a state of length 0 ends at once
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimatorStateEventDesc> events;

    TL_RECORD_FIELDS(AnimatorStateDesc, t) {
        t.Field("name", &AnimatorStateDesc::name).Required();
        t.Field("length", &AnimatorStateDesc::length).Min(0).Duration();
        t.Field("loop", &AnimatorStateDesc::loop);
        t.Field("speed", &AnimatorStateDesc::speed).Ratio();
        t.Field("events", &AnimatorStateDesc::events);
    }
};

struct AnimatorTransitionDesc {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorConditionDesc> conditions;
    // With an exit time the transition waits until the source state's normalised time passes
    // `exitTime` (below 1 on a looping state: that point of each loop).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // For transitions from any state: whether it may restart the state it leads to.
    bool canTransitionToSelf = true;

    TL_RECORD_FIELDS(AnimatorTransitionDesc, t) {
        t.Field("from", &AnimatorTransitionDesc::from);
        t.Field("to", &AnimatorTransitionDesc::to).Required();
        t.Field("conditions", &AnimatorTransitionDesc::conditions);
        t.Field("hasExitTime", &AnimatorTransitionDesc::hasExitTime);
        t.Field("exitTime", &AnimatorTransitionDesc::exitTime).Min(0).Ratio();
        t.Field("canTransitionToSelf", &AnimatorTransitionDesc::canTransitionToSelf);
    }
};

struct AnimatorLayerDesc {
    std::string name;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorStateDesc> states;
    std::vector<AnimatorTransitionDesc> transitions;

    TL_RECORD_FIELDS(AnimatorLayerDesc, t) {
        t.Field("name", &AnimatorLayerDesc::name);
        t.Field("defaultState", &AnimatorLayerDesc::defaultState);
        t.Field("states", &AnimatorLayerDesc::states);
        t.Field("transitions", &AnimatorLayerDesc::transitions);
    }
};

struct AnimatorControllerDesc {
    std::string name;
    std::vector<AnimatorParameterDesc> parameters;
    std::vector<AnimatorLayerDesc> layers;

    TL_RECORD_FIELDS(AnimatorControllerDesc, t) {
        t.Field("name", &AnimatorControllerDesc::name);
        t.Field("parameters", &AnimatorControllerDesc::parameters);
        t.Field("layers", &AnimatorControllerDesc::layers);
    }
};

// A validated controller, shared by every animator that runs it.
class AnimatorController {
public:
    // Null and `error` naming the field (e.g. "layers[0].transitions[2].to: no state \"Jmp\"")
    // when the description is inconsistent.
    static std::shared_ptr<const AnimatorController> Create(const AnimatorControllerDesc& desc,
                                                            std::string& error);

    struct Condition {
        int parameter;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Event {
        int functionHash;
        std::string function;
        float normalizedTime;
    };
    struct State {
        std::string name;
        int nameHash;
        float length;
        bool loop;
        float speed;
        std::vector<Event> events;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
        bool canTransitionToSelf;
    };
    struct Layer {
        std::string name;
        int defaultState;
        std::vector<State> states;
        std::vector<Transition> transitions;  // from any state first, then in authored order
        int FindState(int nameHash) const;
    };
    struct Parameter {
        std::string name;
        int nameHash;
        AnimatorParameterType type;
        float defaultValue;
    };

    const std::string& name() const { return _name; }
    const std::vector<Parameter>& parameters() const { return _parameters; }
    const std::vector<Layer>& layers() const { return _layers; }
    int FindParameter(int nameHash) const;

private:
    std::string _name;
    std::vector<Parameter> _parameters;
    std::vector<Layer> _layers;
};

// --- runtime

struct AnimatorStateInfo {
    const std::string* name = nullptr;  // null when the animator has no controller
    int nameHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    bool loop = false;
    bool IsName(std::string_view stateName) const;
};

class Animator final : public Component {
    TL_COMPONENT(Animator)

    // A stable id for a state or parameter name (32-bit FNV-1a), the same in every run and build.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    // A copy runs the same controller from its defaults, not from the original's state.
    Animator(const Animator& other);

    // --- controller; setting one puts every layer in its default state
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return _controller; }

    // --- playback
    // Multiplies the speed of every state.
    float speed = 1.0f;
    // Goes to a state now. Layer -1: the first layer that has it. Without a normalised time the
    // state continues if it is already playing, otherwise starts from 0.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);

    // --- parameters (unknown names log a warning once and are ignored)
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    bool GetTriggerSet(int id) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // --- state
    int layerCount() const { return static_cast<int>(_layers.size()); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // Advances every layer; the frame step calls it with Time::deltaTime().
    void Update(float deltaTime);

    TL_FIELDS(Animator, t) {
        t.Field("controller", &Animator::controller, &Animator::SetController);
        t.Field("speed", &Animator::speed).Ratio();
    }

protected:
    void OnFrameStep() override;

private:
    struct LayerState {
        int state = 0;
        float normalizedTime = 0.0f;
        bool fresh = true;   // entered since the last update: events at the start fire
        unsigned epoch = 0;  // changes on every state change, so events can tell
    };

    void EnterState(int layer, int state, float normalizedTime);
    void UpdateLayer(int layer, float deltaTime);
    void FireEvents(int layer, float from, float to, bool fromInclusive);
    // The layer still runs the same controller and state as when `epoch` was read.
    bool StillIn(const AnimatorController::Layer& data, int layer, unsigned epoch) const;
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    bool ExitTimePassed(const AnimatorController::Transition& t, float from, float to,
                        bool loop) const;
    int ParameterIndex(int id, AnimatorParameterType type) const;
    // Each unknown name is reported once per animator; the check comes before any formatting.
    bool FirstWarning(int id);
    void WarnOnce(int id, std::string_view kind, std::string_view name);
    void Warn(std::string_view text) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<LayerState> _layers;
    std::vector<float> _values;  // per parameter: trigger and bool as 0/1
    std::vector<int> _warned;
};

TL_ENUM_NAMES(AnimatorParameterType, {AnimatorParameterType::Trigger, "Trigger"},
              {AnimatorParameterType::Bool, "Bool"}, {AnimatorParameterType::Float, "Float"});
TL_ENUM_NAMES(AnimatorConditionMode, {AnimatorConditionMode::If, "If"},
              {AnimatorConditionMode::IfNot, "IfNot"}, {AnimatorConditionMode::Greater, "Greater"},
              {AnimatorConditionMode::Less, "Less"});

// A controller written in place as its description (parameters, layers of states and
// transitions), checked as it is read; null for none. Animators copied from one template share
// its controller.
template <>
struct FieldCodec<std::shared_ptr<const AnimatorController>> {
    static constexpr std::string_view kind = "animator controller";
    static bool Read(const FieldNode& node, std::shared_ptr<const AnimatorController>& out,
                     FieldContext& context);
    static std::string Dump(const std::shared_ptr<const AnimatorController>& v);
};

// Operations that state events may call, registered by name per component type:
//
//     const bool kRegistered = AnimationEvents::Register<CartAttachedPeopleController>(
//         "RailAnimationFinished", &CartAttachedPeopleController::RailAnimationFinished);
class AnimationEvents {
public:
    template <class T>
    static bool Register(std::string_view function, void (T::*operation)());
    // Calls `function` on every live component of `object` whose type registered it; the number
    // of calls made.
    static int Send(SceneObject& object, int functionHash);
    static int Send(SceneObject& object, std::string_view function) {
        return Send(object, Animator::StringToHash(function));
    }

private:
    using Invoker = bool (*)(Component&, const void* operation);
    static void Add(int functionHash, Invoker invoker, const void* operation, size_t size);
};

// ---------------------------------------------------------------------------------------------

template <class T>
bool AnimationEvents::Register(std::string_view function, void (T::*operation)()) {
    using Op = void (T::*)();
    Invoker invoke = [](Component& c, const void* op) {
        T* t = dynamic_cast<T*>(&c);
        if (t == nullptr)
            return false;
        (t->*(*static_cast<const Op*>(op)))();
        return true;
    };
    Add(Animator::StringToHash(function), invoke, &operation, sizeof(Op));
    return true;
}
