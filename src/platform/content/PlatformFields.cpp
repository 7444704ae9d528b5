// Content rules and value kinds of the platform components that a table cannot say by itself.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "platform/Animation.h"
#include "platform/AnimationCurve.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/PathMesh.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/SplinePath.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenAnimation.h"

// Checks rules that span several fields of a loaded component, and converts content nodes to and
// from keys, animator controllers, eases and curves. The CheckContent methods change nothing: they
// report through a FieldContext, and each Scope adds the offending field to the error's path until
// its block ends. The Read functions report the same way and return false on failure. The Dump
// functions go back to text, and a controller is first described by names again, because at run
// time it links its states and parameters by index.
void SplinePath::CheckContent(FieldContext& context) const {
    // A negative sample count is raised to 0 before the cast, which would otherwise wrap it to a
    // huge number. The count is per point, so 5 points at 10 samples make 50.
    const size_t samples = _points.size() * static_cast<size_t>(std::max(_samplesPerSegment, 0));
    if (samples > kMaxSamples) {
        FieldContext::Scope field(context, "samplesPerSegment");
        context.Error(fmt::format("{} points x {} samples per segment make {} samples; at most {}",
                                  _points.size(), _samplesPerSegment, samples, kMaxSamples));
    }
    // Starts at 1, so an empty or single-point path passes. The error lands on the later point of
    // a pair closer than 1e-5.
    for (size_t i = 1; i < _points.size(); ++i) {
        if (Vec3::Distance(_points[i - 1], _points[i]) < 1e-5f) {
            FieldContext::Scope field(context, "points");
            FieldContext::Scope element(context, fields_detail::IndexSegment(i));
            context.Error("repeats the point before it");
        }
    }
    // No up directions at all is allowed; otherwise the counts must match, so 3 for 4 points is an
    // error.
    if (!_ups.empty() && _ups.size() != _points.size()) {
        FieldContext::Scope field(context, "ups");
        context.Error(fmt::format("{} up directions for {} points; give one per point or none",
                                  _ups.size(), _points.size()));
    }
    // Runs even when the counts differ, so both problems show in one pass. The length is compared
    // squared: 1e-8 means shorter than 1e-4.
    for (size_t i = 0; i < _ups.size(); ++i) {
        if (_ups[i].sqrMagnitude() < 1e-8f) {
            FieldContext::Scope field(context, "ups");
            FieldContext::Scope element(context, fields_detail::IndexSegment(i));
            context.Error("an up direction cannot be zero");
        }
    }
}

// Estimates the size of the whole mesh first, then looks at the single cross-sections. The outer
// scope stays open throughout, so the inner scopes extend its path by channel, profile and points.
void PathMesh::CheckContent(FieldContext& context) const {
    FieldContext::Scope field(context, "channels");
    if (_channels.empty()) {
        context.Error("a path mesh needs at least one channel");
        return;
    }
    // Rings of every channel times its cross-section points, and eight corners per piece.
    size_t vertices = 0;
    for (const PathMeshChannel& c : _channels) {
        size_t points = 0;
        for (const ExtrusionShape& shape : c.profile)
            points += shape.points.size();
        // Counts below 1 are taken as 1, which also keeps negatives from wrapping in the cast.
        // With count 10, 4 rings per repetition and 8 profile points: 10 * 4 + 2 = 42 rings, then
        // 42 * 8 * 2 + 10 * 24 = 912 vertices.
        const size_t rings = static_cast<size_t>(std::max(c.count, 1)) *
                                 static_cast<size_t>(std::max(c.ringsPerRepetition, 1)) +
                             2;
        vertices += rings * points * 2 + static_cast<size_t>(std::max(c.count, 1)) * 24;
    }
    if (vertices > kMaxVertices) {
        context.Error(
            fmt::format("the channels would make about {} vertices; at most {} (fewer "
                        "repetitions, rings or profile points)",
                        vertices, kMaxVertices));
        return;
    }
    for (size_t c = 0; c < _channels.size(); ++c) {
        FieldContext::Scope channel(context, fields_detail::IndexSegment(c));
        const std::vector<ExtrusionShape>& profile = _channels[c].profile;
        for (size_t s = 0; s < profile.size(); ++s) {
            // Tested per shape, so one error appears for each short cross-section, not just the
            // first.
            if (profile[s].points.size() < 2) {
                FieldContext::Scope shape(context, "profile" + fields_detail::IndexSegment(s));
                FieldContext::Scope points(context, "points");
                context.Error("a cross-section needs at least two points");
            }
        }
    }
}

void BoxCollider::CheckContent(FieldContext& context) const {
    // Written as a negated "all above 0" so that a NaN side fails too; "any side <= 0" would let
    // it through.
    if (!(_size.x > 0.0f && _size.y > 0.0f && _size.z > 0.0f)) {
        FieldContext::Scope field(context, "size");
        context.Error(
            fmt::format("every side must be above 0, got {}", FieldCodec<Vec3>::Dump(_size)));
    }
}

void Camera::CheckContent(FieldContext& context) const {
    // Equal planes are refused, and so is NaN in either one, since the comparison is then false.
    if (!(farClipPlane > nearClipPlane)) {
        FieldContext::Scope field(context, "farClipPlane");
        context.Error(fmt::format("{} must lie beyond nearClipPlane {}",
                                  FieldCodec<float>::Dump(farClipPlane),
                                  FieldCodec<float>::Dump(nearClipPlane)));
    }
}

// --- keys

bool FieldCodec<KeyCode>::Read(const FieldNode& node, KeyCode& out, FieldContext& context) {
    if (!node.isString()) {
        context.Error("expected a key name, got " + node.KindName());
        return false;
    }
    const KeyCode key = KeyCodeFromName(node.asString());
    // None doubles as the lookup's answer for an unknown name, so it is accepted only when the
    // text is exactly None's own name.
    if (key == KeyCode::None && node.asString() != KeyCodeName(KeyCode::None)) {
        context.Error(fmt::format("unknown key {}", node.Text()));
        return false;
    }
    out = key;
    return true;
}

std::string FieldCodec<KeyCode>::Dump(KeyCode v) {
    return fields_detail::DumpString(KeyCodeName(v));
}

// --- animator controllers

bool FieldCodec<std::shared_ptr<const AnimatorController>>::Read(
    const FieldNode& node, std::shared_ptr<const AnimatorController>& out, FieldContext& context) {
    // Null is a valid value meaning no controller; Dump writes null for the same state.
    if (node.isNull()) {
        out = nullptr;
        return true;
    }
    AnimatorControllerDesc desc;
    // The nested read has the context and reports its own errors, so nothing is added here.
    if (!FieldCodec<AnimatorControllerDesc>::Read(node, desc, context))
        return false;
    std::string error;
    std::shared_ptr<const AnimatorController> controller = AnimatorController::Create(desc, error);
    if (!controller) {
        // The controller names the offending field first: "layers[0].transitions[2].to: ...".
        const size_t colon = error.find(": ");
        // Splits at the first ": " so the field path becomes a scope and the rest the message; the
        // + 2 skips the colon and the space. Text without that separator is reported whole, on the
        // controller itself.
        if (colon == std::string::npos) {
            context.Error(error);
        } else {
            FieldContext::Scope scope(context, error.substr(0, colon));
            context.Error(error.substr(colon + 2));
        }
        return false;
    }
    // Assigned only once creation has succeeded, so a failed read leaves the caller's controller
    // as it was.
    out = std::move(controller);
    return true;
}

namespace {
// Rebuilds the description that Create takes, turning state and parameter indices back into names.
AnimatorControllerDesc DescribeController(const AnimatorController& controller) {
    AnimatorControllerDesc desc;
    desc.name = controller.name();
    for (const AnimatorController::Parameter& p : controller.parameters())
        desc.parameters.push_back({p.name, p.type, p.defaultValue});
    for (const AnimatorController::Layer& layer : controller.layers()) {
        // This reference would dangle if desc.layers grew, so the next layer is added only after
        // this one is filled. The states and transitions below follow the same pattern.
        AnimatorLayerDesc& l = desc.layers.emplace_back();
        l.name = layer.name;
        // The index is used unchecked: a layer must have at least one state and a valid default.
        l.defaultState = layer.states[static_cast<size_t>(layer.defaultState)].name;
        for (const AnimatorController::State& s : layer.states) {
            AnimatorStateDesc& state = l.states.emplace_back();
            state.name = s.name;
            state.length = s.length;
            state.loop = s.loop;
            state.speed = s.speed;
            for (const AnimatorController::Event& e : s.events)
                state.events.push_back({e.function, e.normalizedTime});
        }
        for (const AnimatorController::Transition& t : layer.transitions) {
            AnimatorTransitionDesc& transition = l.transitions.emplace_back();
            // A negative index means the transition has no source state; the description's from
            // then keeps its default.
            if (t.from >= 0)
                transition.from = layer.states[static_cast<size_t>(t.from)].name;
            transition.to = layer.states[static_cast<size_t>(t.to)].name;
            for (const AnimatorController::Condition& c : t.conditions) {
                const auto& parameter = controller.parameters()[static_cast<size_t>(c.parameter)];
                transition.conditions.push_back({parameter.name, c.mode, c.threshold});
            }
            transition.hasExitTime = t.hasExitTime;
            transition.exitTime = t.exitTime;
            transition.canTransitionToSelf = t.canTransitionToSelf;
        }
    }
    return desc;
}
}  // namespace

std::string FieldCodec<std::shared_ptr<const AnimatorController>>::Dump(
    const std::shared_ptr<const AnimatorController>& v) {
    return v ? FieldCodec<AnimatorControllerDesc>::Dump(DescribeController(*v)) : "null";
}

// --- tweens

bool FieldCodec<Ease>::Read(const FieldNode& node, Ease& out, FieldContext& context) {
    if (!node.isString()) {
        context.Error("expected an ease name, got " + node.KindName());
        return false;
    }
    if (!ParseEase(node.asString(), out)) {
        context.Error(fmt::format("unknown ease {}", node.Text()));
        return false;
    }
    return true;
}

std::string FieldCodec<Ease>::Dump(Ease v) {
    return fields_detail::DumpString(EaseName(v));
}

bool FieldCodec<AnimationCurve>::Read(const FieldNode& node, AnimationCurve& out,
                                      FieldContext& context) {
    std::vector<Keyframe> keys;
    if (!FieldCodec<std::vector<Keyframe>>::Read(node, keys, context))
        return false;
    // CheckKeys returns the problem as text, or nothing when the keys are fine. It must run before
    // the curve is built, while the keys are still in the local list.
    if (std::optional<std::string> problem = AnimationCurve::CheckKeys(keys)) {
        context.Error(*problem);
        return false;
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

void TweenAnimation::CheckContent(FieldContext& context) const {
    // Only zero is refused here; -1 passes as endless play.
    if (loops == 0) {
        FieldContext::Scope field(context, "loops");
        context.Error("0 cycles never play; use -1 (forever) or at least 1");
    }
}
