#pragma once
// Shrinks its object in from a larger size when first run: it appears at `startScaleMultiplier`
// times its scale and eases back to its own scale in `scaleDownDuration`.

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class BigToSmallDoScale : public Component {
    TL_COMPONENT(BigToSmallDoScale)
public:
    float startScaleMultiplier = 2.0f;
    float scaleDownDuration = 0.75f;
    Ease ease = Ease::InQuart;

    TL_FIELDS(BigToSmallDoScale, t) {
        t.Field("startScaleMultiplier", &BigToSmallDoScale::startScaleMultiplier).Ratio();
        t.Field("scaleDownDuration", &BigToSmallDoScale::scaleDownDuration).Min(0).Duration();
        t.Field("ease", &BigToSmallDoScale::ease);
    }

protected:
    void OnFirstRun() override;
};
