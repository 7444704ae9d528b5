/*
 * Turns named operations into triggers on one animator found at creation; without an animator they
 * do nothing. Events run the other way: the end of a throw arrives here by name and is handed up
 * the hierarchy to the cart's crew, which changes its own state.
 */
#include "crew/AnimationsHandler.h"

#include "cart/CartAttachedPeopleController.h"
#include "game/AnimatorContract.h"

namespace {
// The constant exists to run Register during static initialisation, tying the event's name to the
// method.
const bool kEvents = AnimationEvents::Register<AnimationsHandler>(
    "RailAnimationFinished", &AnimationsHandler::RailAnimationFinished);
}  // namespace

void AnimationsHandler::OnCreated() {
    _animator = GetComponentInChildren<Animator>();
}

void AnimationsHandler::Fire(int trigger) {
    if (Animator* a = _animator.get())
        a->SetTrigger(trigger);
}

void AnimationsHandler::ToIdle() {
    Fire(Idle);
}
void AnimationsHandler::ToRun() {
    Fire(Run);
}
void AnimationsHandler::ToCartPush() {
    Fire(CartPush);
}
void AnimationsHandler::ToJump() {
    Fire(Jump);
}
void AnimationsHandler::ToCartFly() {
    Fire(CartFly);
}
void AnimationsHandler::ToFallDownBackwards() {
    Fire(FallBackwards);
}
void AnimationsHandler::ToFallDown() {
    Fire(FallDown);
}
void AnimationsHandler::ToThrowRail() {
    Fire(ThrowRail);
}

void AnimationsHandler::ToCartPush(float percentage) {
    // Plays the state directly instead of setting a trigger, because a trigger cannot carry a
    // start point.
    if (Animator* a = _animator.get())
        a->Play(CartPush, kCartPushLayer, percentage);
}

void AnimationsHandler::SetAnimatorSpeed(float newSpeed) {
    if (Animator* a = _animator.get())
        a->speed = newSpeed;
}

void AnimationsHandler::RailAnimationFinished() {
    const SceneObject* parent = sceneObject().parent();
    // A character without a parent rides no cart, so the event ends here.
    if (parent == nullptr)
        return;
    if (auto* crew = parent->GetComponentInParent<CartAttachedPeopleController>())
        crew->RailAnimationFinished();
}

void AnimationsHandler::CheckContent(FieldContext& context) const {
    // These names must match the ids in the header. "CartPush" is listed twice, as a trigger and
    // as a state on its layer, since the two ToCartPush overloads need one each.
    AnimatorContract::Check(
        GetComponentInChildren<Animator>(), "AnimationsHandler",
        {"Idle", "Run", "CartPush", "Jump", "CartFly", "ThrowRail", "FallBackwards", "FallDown"},
        {{"CartPush", kCartPushLayer}}, context);
}
