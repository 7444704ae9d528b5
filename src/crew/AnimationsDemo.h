#pragma once
// Plays animations one after another, for the character gallery and for looking at the looks:
// every `interval` seconds (from `startDelay`) it fires the next name of `sequence` on its
// target (its own object unless set), looping. A character is driven through the
// AnimationsHandler on the target, the way the game drives it ("Idle", "Run", "CartPush",
// "Jump", "CartFly", "ThrowRail", "FallBackwards", "FallDown"); a target without one (a cart)
// gets each name as a trigger of its first animator (the handle's).

#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class AnimationsHandler;
class Animator;

class AnimationsDemo : public Component {
    TL_COMPONENT(AnimationsDemo)

    // --- designer-set
    // What plays; null: this object.
    Ref<SceneObject> target;
    float startDelay = 0.0f;
    float interval = 2.0f;
    std::vector<std::string> sequence;
    // Shows the name being played; none when null.
    Ref<TextLabel3D> label;

    // Index into `sequence` of the name played last; -1 before the first.
    int current() const { return _current; }

    TL_FIELDS(AnimationsDemo, t) {
        t.Field("target", &AnimationsDemo::target);
        t.Field("startDelay", &AnimationsDemo::startDelay).Min(0).Duration();
        t.Field("interval", &AnimationsDemo::interval).Above(0).Duration();
        t.Field("sequence", &AnimationsDemo::sequence);
        t.Field("label", &AnimationsDemo::label);
    }
    // Names the handler does not fire (or the animator does not have) are errors.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnFrameStep() override;

private:
    void Play(int index);
    const SceneObject& Target() const { return target ? *target : sceneObject(); }

    Ref<AnimationsHandler> _handler;
    Ref<Animator> _animator;
    std::vector<int> _hashes;
    float _clock = 0.0f;
    float _next = 0.0f;
    int _current = -1;
};
