/*
 * Runs each showing as a cycle: enabling starts the punch, the fade and a delayed rise, and the
 * end of the fade resets the label and despawns its parent. risingAndFading marks a showing in
 * progress; it blocks a second start and lets the delayed rise begin. The reset restores the
 * values captured at creation, so they must be read before the first showing changes them.
 */
#include "feedback/PopUp3DText.h"

#include <exception>
#include <stdexcept>

#include "platform/Log.h"
#include "rails/PoolManager.h"

void PopUp3DText::OnCreated() {
    thisText = GetComponent<TextLabel3D>();
    if (TextLabel3D* label = thisText.get()) {
        initialColor = label->color;
        initialAnchoredPosition = Vec3(label->anchoredPosition.x, label->anchoredPosition.y, 0);
    }
    initialScale = sceneObject().localScale();
}

void PopUp3DText::OnEnabled() {
    // In scenes 0 and 1 enabling starts no showing, so nothing hands the copy back there either.
    if (SceneManager::activeSceneBuildIndex() < 2)
        return;
    try {
        if (!mainCam)
            mainCam = Camera::main();
        if (!risingAndFading)
            RiseAndFade();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception caught : ") + e.what());
    }
}

void PopUp3DText::RiseAndFade() {
    if (!thisText)
        throw std::runtime_error("PopUp3DText on " + sceneObject().name() + " has no text label");
    // A pool fills itself before the level's camera exists, and each copy is enabled once as it
    // is made: that is no showing, so it does not play (and is not left marked as playing, which
    // would keep it from ever playing or going back to its pool).
    if (!mainCam)
        return;
    risingAndFading = true;
    CameraAlignment();
    Tween::PunchScale(sceneObject(), Vec3(power, power, power), punchScaleDuration, vibrato,
                      elasticity);
    // Only the fade's end hands the copy back, so fadeDuration sets how long a showing lasts,
    // whatever the rise has left to run.
    Tween::Fade([this] { return thisText ? thisText->color : Color(); },
                [this](Color c) {
                    if (thisText)
                        thisText->color = c;
                },
                0.0f, fadeDuration)
        .SetEase(fadeEase)
        .SetTarget(*this)
        .OnComplete([this] { BackToPool(); });
    Tween::DelayedCall(
        punchScaleDuration * 0.25f, [this] { StartRise(); }, true)
        .SetTarget(*this);
}

void PopUp3DText::StartRise() {
    // The delayed call can come after the reset: with a fade of 0.1 s and a punch of 0.5 s it is
    // due at 0.125 s, and the cleared flag stops it.
    if (!risingAndFading || !thisText)
        return;
    // The target is relative to the current y: from 20 with height 300 the label rises to 320.
    const float from = thisText->anchoredPosition.y;
    riseTween = Tween::To([this] { return thisText ? thisText->anchoredPosition.y : 0.0f; },
                          [this](float y) {
                              if (thisText)
                                  thisText->anchoredPosition.y = y;
                          },
                          from + height, riseDuration)
                    .SetTarget(*this);
}

void PopUp3DText::CameraAlignment() {
    Camera* camera = mainCam.get();
    if (camera == nullptr)
        return;
    SceneObject* turned = inCanvas ? sceneObject().parent() : &sceneObject();
    if (turned != nullptr)
        turned->SetRotation(camera->sceneObject().rotation());
}

void PopUp3DText::BackToPool() {
    // Reset first: a copy enabled again with risingAndFading still true would not play.
    ResetForPooling();
    SceneObject* pooled = sceneObject().parent();
    if (pooled != nullptr && PoolManager::Instance)
        PoolManager::Instance->Despawn(poolType, pooled);
}

void PopUp3DText::ResetForPooling() {
    risingAndFading = false;
    if (TextLabel3D* label = thisText.get()) {
        label->color = initialColor;
        label->anchoredPosition = Vec2(initialAnchoredPosition.x, initialAnchoredPosition.y);
    }
    // With the defaults the rise would run until 0.925 s and keep writing its y over the position
    // just restored.
    if (riseTween.IsActive())
        riseTween.Kill();
    sceneObject().SetLocalScale(initialScale);
}

void PopUp3DText::CheckContent(FieldContext& context) const {
    // Without the label RiseAndFade throws; without a parent BackToPool has nothing to despawn.
    if (sceneObject().GetComponent<TextLabel3D>() == nullptr)
        context.Error("a PopUp3DText needs a TextLabel3D on its object");
    if (sceneObject().parent() == nullptr)
        context.Error("a PopUp3DText sits below the pooled object it hands back; it has no parent");
}
