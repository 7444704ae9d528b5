#pragma once
// Replays the authored tween (TweenAnimation) of its object from the start each time the object
// is shown: how panels animate in instead of popping up.

#include "platform/SceneGraph.h"
#include "platform/tween/TweenAnimation.h"

class PlayKestorAnimationOnEnable : public Component {
    TL_COMPONENT(PlayKestorAnimationOnEnable)

    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    Ref<TweenAnimation> _kestorAnimation;
};
