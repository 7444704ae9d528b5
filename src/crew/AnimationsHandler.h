#pragma once
// The front of every character's animator (miner and foot boy, player and computer): one
// operation per animation trigger, one to play the cart push at a given point, one to set the
// playback speed. The animator is the first one on the handler's object or below it.
//
// Content check: that animator must answer every trigger fired here and have "CartPush" on
// layer 1; a character that lacks one is refused when its file loads.

#include "platform/Animation.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class AnimationsHandler : public Component {
    TL_COMPONENT(AnimationsHandler)

    // --- the animation ids, from the names the animator uses
    static constexpr int Idle = Animator::StringToHash("Idle");
    static constexpr int Run = Animator::StringToHash("Run");
    static constexpr int CartPush = Animator::StringToHash("CartPush");
    static constexpr int Jump = Animator::StringToHash("Jump");
    static constexpr int CartFly = Animator::StringToHash("CartFly");
    static constexpr int ThrowRail = Animator::StringToHash("ThrowRail");
    static constexpr int FallBackwards = Animator::StringToHash("FallBackwards");
    static constexpr int FallDown = Animator::StringToHash("FallDown");
    // The layer of the cart-push state that ToCartPush(percentage) plays.
    static constexpr int kCartPushLayer = 1;

    // --- triggers
    void ToIdle();
    void ToRun();
    void ToCartPush();
    void ToJump();
    void ToCartFly();
    void ToFallDownBackwards();
    void ToFallDown();
    void ToThrowRail();
    // Plays "CartPush" on layer 1 from a normalised time (0 = start, 1 = end).
    void ToCartPush(float percentage);
    void SetAnimatorSpeed(float newSpeed);

    // The event at the end of the foot boy's throw: passed on to the crew of the cart the
    // character rides, if any (a state event reaches only the animator's own object).
    void RailAnimationFinished();

    Animator* animator() const { return _animator.get(); }

    TL_FIELDS(AnimationsHandler, t) { (void)t; }
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;

private:
    void Fire(int trigger);

    Ref<Animator> _animator;
};
