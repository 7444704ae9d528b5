#pragma once
// The triggers and states game code fires on an animator, checked when content loads: a
// character's animator must answer every trigger its AnimationsHandler fires, a cart handle's the
// ones its crew fires. A missing one is an error naming the animator's object and its
// controller field, so the scene is refused instead of a character freezing in play.

#include <initializer_list>
#include <string_view>

#include "platform/Animation.h"
#include "platform/Fields.h"

class AnimatorContract {
public:
    struct State {
        std::string_view name;
        int layer;
    };

    // Errors for what `animator` lacks; `user` names who fires them in the messages. A null
    // animator is an error at the current object of `context`.
    static void Check(const Animator* animator, std::string_view user,
                      std::initializer_list<std::string_view> triggers,
                      std::initializer_list<State> states, FieldContext& context);
};
