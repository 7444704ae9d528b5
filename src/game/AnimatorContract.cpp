/*
 * Checks an animator's controller against lists of triggers and states, adding an error for each
 * entry that fails instead of stopping at the first. A missing animator or controller ends the
 * check early, because nothing could be looked up in it. A trigger must exist, have the Trigger
 * type and be tested by some transition; a state must be found on the layer it is listed for.
 */
#include <string>

#include "game/AnimatorContract.h"

namespace {
// Whether a transition of any layer tests the parameter.
bool Tested(const AnimatorController& controller, int parameter) {
    // Conditions refer to parameters by index, so callers pass the result of FindParameter, not a
    // name hash. One matching condition on one layer is enough.
    for (const AnimatorController::Layer& layer : controller.layers()) {
        for (const AnimatorController::Transition& t : layer.transitions) {
            for (const AnimatorController::Condition& c : t.conditions) {
                if (c.parameter == parameter)
                    return true;
            }
        }
    }
    return false;
}
}  // namespace

void AnimatorContract::Check(const Animator* animator, std::string_view user,
                             std::initializer_list<std::string_view> triggers,
                             std::initializer_list<State> states, FieldContext& context) {
    if (animator == nullptr) {
        context.Error("no Animator on this object or below it for " + std::string(user) +
                      " to drive");
        return;
    }
    const std::string path = animator->sceneObject().path();
    // Errors from here on carry the animator's own path, which can differ from the object being
    // checked when the animator sits below it.
    auto fail = [&](std::string message) {
        context.AddError({context.file(), path, "Animator.controller", std::move(message)});
    };
    const AnimatorController* controller = animator->controller().get();
    if (controller == nullptr) {
        fail("no controller for " + std::string(user) + " to drive");
        return;
    }
    for (std::string_view trigger : triggers) {
        const int p = controller->FindParameter(Animator::StringToHash(trigger));
        // The sign test comes first, so a negative index never reaches parameters(). A parameter
        // with the right name but another type is also reported as a missing trigger.
        if (p < 0 || controller->parameters()[static_cast<size_t>(p)].type !=
                         AnimatorParameterType::Trigger) {
            fail("no trigger \"" + std::string(trigger) + "\" (" + std::string(user) +
                 " fires it)");
        } else if (!Tested(*controller, p)) {
            fail("trigger \"" + std::string(trigger) + "\" leads nowhere: no transition tests it");
        }
    }
    for (const State& state : states) {
        const int layers = static_cast<int>(controller->layers().size());
        // Layers count from 0: on a controller with two layers, layer 2 is refused here, before it
        // could index past the end.
        if (state.layer >= layers) {
            fail("no layer " + std::to_string(state.layer) + " for the state \"" +
                 std::string(state.name) + "\" (" + std::string(user) + " plays it there)");
        } else if (controller->layers()[static_cast<size_t>(state.layer)].FindState(
                       Animator::StringToHash(state.name)) < 0) {
            fail("no state \"" + std::string(state.name) + "\" on layer " +
                 std::to_string(state.layer) + " (" + std::string(user) + " plays it there)");
        }
    }
}
