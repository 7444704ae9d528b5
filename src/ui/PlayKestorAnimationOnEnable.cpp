/*
 * Looks up the object's TweenAnimation once at creation and keeps the reference, so each enable
 * only has to restart it; without one, nothing plays.
 */
#include "ui/PlayKestorAnimationOnEnable.h"

#include "platform/Fields.h"

void PlayKestorAnimationOnEnable::CheckContent(FieldContext& context) const {
    if (sceneObject().GetComponent<TweenAnimation>() == nullptr)
        context.Error("needs a TweenAnimation on its object to replay");
}

void PlayKestorAnimationOnEnable::OnCreated() {
    _kestorAnimation = GetComponent<TweenAnimation>();
}

void PlayKestorAnimationOnEnable::OnEnabled() {
    if (_kestorAnimation)
        _kestorAnimation->Restart();
}
