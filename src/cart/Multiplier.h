#pragma once
// A multiplier gate: a gatherer walking through it has its stack resized to the gate's result
// (add, subtract, multiply or divide by the gate's amount). Usable once: the first use turns its
// trigger volume off and plays its authored animation.
//
// Content check: a Division gate must not divide by 0.

#include <cstdint>
#include <string>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Collider;
class TextLabel3D;
class TweenAnimation;

class Multiplier : public Component {
    TL_COMPONENT(Multiplier)

    enum class MultiplyType : int32_t {
        Increment = 0,
        Multiplication = 1,
        Decrement = 2,
        Division = 3,
    };

    // The gate's operation and its operand.
    struct _multiplier {
        MultiplyType _multiplyType = MultiplyType::Multiplication;
        float _amount = 1.0f;

        TL_RECORD_FIELDS(_multiplier, t) {
            t.Field("_multiplyType", &_multiplier::_multiplyType);
            t.Field("_amount", &_multiplier::_amount).Ratio();
        }
    };

    // --- designer settings
    _multiplier values;
    Ref<TextLabel3D> _valueText;
    // A picture on the gate, a visual only.
    Ref<SceneObject> lensSprite;

    TL_FIELDS(Multiplier, t) {
        t.Field("values", &Multiplier::values);
        t.Field("_valueText", &Multiplier::_valueText).Required();
        t.Field("lensSprite", &Multiplier::lensSprite);
    }
    void CheckContent(FieldContext& context) const;

    // --- use
    // Used by a gatherer with `value` rails: the gate closes, animates, and returns the result.
    float UseMultiplier(float value);
    // The arithmetic alone.
    float Multiply(float value) const;
    // What the label shows: the operation's symbol, then the amount ("+5", "X2", "÷2").
    std::string LabelText() const;
    bool used() const { return _used; }

protected:
    void OnCreated() override;
    void OnFirstRun() override;

private:
    Ref<Collider> _collider;
    Ref<TweenAnimation> _tweenAnimation;
    bool _used = false;
};

TL_ENUM_NAMES(Multiplier::MultiplyType, {Multiplier::MultiplyType::Increment, "Increment"},
              {Multiplier::MultiplyType::Multiplication, "Multiplication"},
              {Multiplier::MultiplyType::Decrement, "Decrement"},
              {Multiplier::MultiplyType::Division, "Division"});
