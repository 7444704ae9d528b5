/*
 * Derives a gate's label and its result from the same operation and amount. UseMultiplier alone
 * changes the gate; Multiply and LabelText only compute.
 */
#include "cart/Multiplier.h"

#include <charconv>

#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/tween/TweenAnimation.h"

namespace {

// The shortest text that reads back as the same float: 2 -> "2", 0.5 -> "0.5".
std::string GeneralNumber(float value) {
    // The shortest form of a float, such as -1.1754944e-38, fits well within 32 characters, so the
    // error code needs no check. No terminator is written, hence the end taken from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void Multiplier::OnCreated() {
    _collider = GetComponent<Collider>();
    _tweenAnimation = GetComponent<TweenAnimation>();
}

void Multiplier::OnFirstRun() {
    if (_valueText)
        _valueText->text = LabelText();
}

std::string Multiplier::LabelText() const {
    const char* symbol = "\xC3\xB7";  // ÷, also for any value outside the four
    switch (values._multiplyType) {
        case MultiplyType::Increment:
            symbol = "+";
            break;
        case MultiplyType::Multiplication:
            symbol = "X";
            break;
        case MultiplyType::Decrement:
            symbol = "-";
            break;
        case MultiplyType::Division:
            break;
    }
    return symbol + GeneralNumber(values._amount);
}

// Neither clamps nor rounds: 5 through a Decrement of 8 gives -3, and 5 through a Division by 2
// gives 2.5. The caller has to turn that into a stack size.
float Multiplier::Multiply(float value) const {
    switch (values._multiplyType) {
        case MultiplyType::Increment:
            return values._amount + value;
        case MultiplyType::Decrement:
            return value - values._amount;
        case MultiplyType::Division:
            return value / values._amount;
        case MultiplyType::Multiplication:
            break;
    }
    return values._amount * value;
}

// Being usable once rests on the collider switched off here; _used is recorded for used() to
// report and does not stop a second call.
float Multiplier::UseMultiplier(float value) {
    _used = true;
    if (_collider)
        _collider->SetEnabled(false);
    if (_tweenAnimation)
        _tweenAnimation->Play();
    return Multiply(value);
}

void Multiplier::CheckContent(FieldContext& context) const {
    if (values._multiplyType == MultiplyType::Division && values._amount == 0.0f) {
        FieldContext::Scope field(context, "values");
        FieldContext::Scope amount(context, "_amount");
        context.Error("a Division gate must not divide by 0");
    }
}
