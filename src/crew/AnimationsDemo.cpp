/*
 * Steps through a list of animation names on a clock that adds up frame time. OnCreated looks up
 * the target's handler and animator and hashes the names once; OnFrameStep decides when the next
 * one is due and Play fires it. The content check takes the same handler-or-animator choice as
 * Play, so it judges each name by the route it will take.
 */
#include "crew/AnimationsDemo.h"

#include "crew/AnimationsHandler.h"
#include "platform/Animation.h"
#include "platform/Time.h"

namespace {
// The handler's operation for an animation name; null for a name it does not fire.
using Operation = void (AnimationsHandler::*)();
Operation HandlerOperation(int hash) {
    struct Entry {
        int hash;
        Operation operation;
    };
    // ToCartPush is overloaded; the Operation type of the field selects the version without a
    // percentage.
    static constexpr Entry kOperations[] = {
        {AnimationsHandler::Idle, &AnimationsHandler::ToIdle},
        {AnimationsHandler::Run, &AnimationsHandler::ToRun},
        {AnimationsHandler::CartPush, &AnimationsHandler::ToCartPush},
        {AnimationsHandler::Jump, &AnimationsHandler::ToJump},
        {AnimationsHandler::CartFly, &AnimationsHandler::ToCartFly},
        {AnimationsHandler::ThrowRail, &AnimationsHandler::ToThrowRail},
        {AnimationsHandler::FallBackwards, &AnimationsHandler::ToFallDownBackwards},
        {AnimationsHandler::FallDown, &AnimationsHandler::ToFallDown},
    };
    for (const Entry& e : kOperations) {
        if (e.hash == hash)
            return e.operation;
    }
    return nullptr;
}
}  // namespace

void AnimationsDemo::OnCreated() {
    _handler = Target().GetComponent<AnimationsHandler>();
    _animator = Target().GetComponentInChildren<Animator>();
    // Entry i of _hashes belongs to entry i of sequence, and Play uses one index for both, so the
    // two must keep the same length and order.
    _hashes.clear();
    for (const std::string& name : sequence)
        _hashes.push_back(Animator::StringToHash(name));
    _clock = 0.0f;
    _next = startDelay;
    _current = -1;
}

void AnimationsDemo::OnFrameStep() {
    if (_hashes.empty())
        return;
    _clock += Time::deltaTime();
    if (_clock < _next)
        return;
    // Advancing from the due time, not from the clock, keeps late frames from adding up to a
    // drift. With interval 2, a due time of 2 and a clock of 7, the due time goes to 4, 6, then 8,
    // and one name plays. The interval must be above 0, or the catch-up loop would never end.
    _next += interval;
    // A long frame plays only the latest step, not every step it skipped.
    while (_next <= _clock)
        _next += interval;
    // Starting from -1 makes the first index 0; with three names, index 2 wraps back to 0.
    Play((_current + 1) % static_cast<int>(_hashes.size()));
}

void AnimationsDemo::Play(int index) {
    _current = index;
    const int hash = _hashes[static_cast<size_t>(index)];
    // A handler takes precedence even for a name it has no operation for: nothing fires then, and
    // the animator is not tried instead. The label shows the name either way.
    if (AnimationsHandler* handler = _handler.get()) {
        if (Operation op = HandlerOperation(hash))
            (handler->*op)();
    } else if (Animator* animator = _animator.get()) {
        animator->SetTrigger(hash);
    }
    if (TextLabel3D* text = label.get())
        text->text = sequence[static_cast<size_t>(index)];
}

void AnimationsDemo::CheckContent(FieldContext& context) const {
    FieldContext::Scope scope(context, "sequence");
    if (sequence.empty()) {
        context.Error("nothing to play");
        return;
    }
    // Looked up afresh rather than read from _handler and _animator, which are filled in by
    // OnCreated.
    const bool viaHandler = Target().GetComponent<AnimationsHandler>() != nullptr;
    const Animator* animator = Target().GetComponentInChildren<Animator>();
    for (size_t i = 0; i < sequence.size(); ++i) {
        const int hash = Animator::StringToHash(sequence[i]);
        bool known = false;
        if (viaHandler) {
            known = HandlerOperation(hash) != nullptr;
        } else if (animator != nullptr && animator->controller()) {
            known = animator->controller()->FindParameter(hash) >= 0;
        }
        if (!known) {
            FieldContext::Scope index(context, fields_detail::IndexSegment(i));
            context.Error("\"" + sequence[i] + "\" is not an animation " +
                          (viaHandler ? "the AnimationsHandler" : "the Animator") + " plays");
        }
    }
}
