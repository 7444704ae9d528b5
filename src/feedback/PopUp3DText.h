#pragma once
// A one-shot floating label: each time its object is enabled (a spawn from its pool) it faces
// the camera, pops, rises and fades out, then resets itself and hands its parent object back to
// its pool. It plays by itself; no game code starts it or sets its text.
//
// With the defaults the pop and the fade run from 0 to 0.5 s and the rise starts 0.125 s in and
// would last 0.8 s: the label goes back to its pool at 0.5 s and the reset cuts the rise short.

#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "rails/Pools.h"

class PopUp3DText : public Component {
    TL_COMPONENT(PopUp3DText)
public:
    // --- designer settings
    float power = 5.0f;
    float punchScaleDuration = 0.5f;
    int vibrato = 0;
    float elasticity = 0.5f;
    // Rise in the label's own units.
    float height = 300.0f;
    float riseDuration = 0.8f;
    float fadeDuration = 0.5f;
    Ease fadeEase = Ease::InCubic;
    // True: the label's parent turns to the camera; false: the label's own object.
    bool inCanvas = false;
    Pools::Types poolType = Pools::Types::Example;
    // Declared with the effect; nothing uses them.
    bool scaleUp = false;
    float scaleUpToMultiplier = 2.0f;
    float scaleUpDuration = 0.5f;
    Ease scaleUpEase = Ease::InElastic;
    Ease raiseEase = Ease::OutCubic;

    // --- run-time state
    Ref<TextLabel3D> thisText;
    Ref<Camera> mainCam;
    Color initialColor;
    Vec3 initialAnchoredPosition;
    Vec3 initialScale;
    bool risingAndFading = false;
    Tween riseTween;

    // --- operations
    void RiseAndFade();
    // Turns the label (or its parent, inCanvas) to the main camera's rotation; nothing without
    // a camera.
    void CameraAlignment();
    void BackToPool();
    void ResetForPooling();

    TL_FIELDS(PopUp3DText, t) {
        t.Field("power", &PopUp3DText::power).Ratio();
        t.Field("punchScaleDuration", &PopUp3DText::punchScaleDuration).Min(0).Duration();
        t.Field("vibrato", &PopUp3DText::vibrato).Range(0, 100);
        t.Field("elasticity", &PopUp3DText::elasticity).Range(0, 1);
        t.Field("height", &PopUp3DText::height).Position();
        t.Field("riseDuration", &PopUp3DText::riseDuration).Min(0).Duration();
        t.Field("fadeDuration", &PopUp3DText::fadeDuration).Min(0).Duration();
        t.Field("fadeEase", &PopUp3DText::fadeEase);
        t.Field("inCanvas", &PopUp3DText::inCanvas);
        t.Field("poolType", &PopUp3DText::poolType);
        t.Field("scaleUp", &PopUp3DText::scaleUp);
        t.Field("scaleUpToMultiplier", &PopUp3DText::scaleUpToMultiplier).Ratio();
        t.Field("scaleUpDuration", &PopUp3DText::scaleUpDuration).Min(0).Duration();
        t.Field("scaleUpEase", &PopUp3DText::scaleUpEase);
        t.Field("raiseEase", &PopUp3DText::raiseEase);
    }
    // The label sits on the same object, and the pooled object is its parent.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    void StartRise();
};
