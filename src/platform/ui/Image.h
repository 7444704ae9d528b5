#pragma once
// A user-interface image: a sprite (by name) tinted by its colour, optionally filled only in
// part, as progress bars and radial timers are.

#include <string>

#include "platform/Fields.h"
#include "platform/ui/Graphic.h"
enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
    TL_COMPONENT(Image)

    // --- designer settings
    // Name of the sprite the renderer draws; empty draws a plain rectangle of the colour. Names
    // starting "icon/" are icons the renderer draws in code (docs/ui.md lists them).
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
    // the top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // --- style, in canvas units: rounded corners, an outline drawn around the shape and a
    // shadow under it, so a panel or an icon reads on light and dark ground alike.
    float cornerRadius = 0.0f;
    float outlineWidth = 0.0f;
    Color outlineColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    Vec2 shadowOffset;
    Color shadowColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    // The second colour of an icon sprite (the coin's rim, the slash of an off state).
    Color accentColor = Color(1.0f, 1.0f, 1.0f, 1.0f);

    // --- fill, 0..1; drawn only when type is Filled
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    TL_FIELDS(Image, t) {
        t.Field("color", &Image::color);
        t.Field("raycastTarget", &Image::raycastTarget);
        t.Field("sprite", &Image::sprite);
        // "type" names the component in content.
        t.Field("imageType", &Image::type);
        t.Field("fillMethod", &Image::fillMethod);
        t.Field("fillOrigin", &Image::fillOrigin).Range(0, 3);
        t.Field("fillClockwise", &Image::fillClockwise);
        t.Field("preserveAspect", &Image::preserveAspect);
        t.Field("fillAmount", &Image::fillAmount, &Image::SetFillAmount).Range(0, 1);
        t.Field("cornerRadius", &Image::cornerRadius).Min(0).Size();
        t.Field("outlineWidth", &Image::outlineWidth).Min(0).Size();
        t.Field("outlineColor", &Image::outlineColor);
        t.Field("shadowOffset", &Image::shadowOffset);
        t.Field("shadowColor", &Image::shadowColor);
        t.Field("accentColor", &Image::accentColor);
    }

private:
    float _fillAmount = 1.0f;
};

TL_ENUM_NAMES(ImageType, {ImageType::Simple, "Simple"}, {ImageType::Filled, "Filled"});
TL_ENUM_NAMES(FillMethod, {FillMethod::Horizontal, "Horizontal"},
              {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial360, "Radial360"});
