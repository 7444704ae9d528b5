/*
 * Declares a label component whose text and style are plain fields, described once more in a table
 * that pairs each listed member with a string name. The table also takes in fields inherited from
 * Graphic, and the enum name lists at the end do the same pairing for the two enums used here.
 */
#pragma once
// A user-interface text label.

#include <string>

#include "platform/Fields.h"
#include "platform/ui/Graphic.h"
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text final : public Graphic {
    TL_COMPONENT(Text)

    // --- designer settings
    std::string text;
    int fontSize = 14;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Shrinks the text to fit its rectangle instead of overflowing it.
    bool bestFit = false;
    // An outline around the letters, in canvas units, so a label reads over any ground.
    float outlineWidth = 0.0f;
    Color outlineColor = Color(0.0f, 0.0f, 0.0f, 1.0f);

    // The strings are written apart from the members, so renaming a member leaves its field name
    // as it was. color and raycastTarget are declared in Graphic, yet they are listed here with
    // the label's own fields.
    TL_FIELDS(Text, t) {
        t.Field("color", &Text::color);
        t.Field("raycastTarget", &Text::raycastTarget);
        t.Field("text", &Text::text);
        // The declared minimum is 1 here, while outlineWidth below may go down to 0, its default.
        t.Field("fontSize", &Text::fontSize).Min(1);
        t.Field("fontStyle", &Text::fontStyle);
        t.Field("alignment", &Text::alignment);
        t.Field("bestFit", &Text::bestFit);
        t.Field("outlineWidth", &Text::outlineWidth).Min(0).Size();
        t.Field("outlineColor", &Text::outlineColor);
    }
};

// These pairs are kept by hand: a new enumerator needs its own entry here.
TL_ENUM_NAMES(TextAnchor, {TextAnchor::UpperLeft, "UpperLeft"},
              {TextAnchor::UpperCenter, "UpperCenter"}, {TextAnchor::UpperRight, "UpperRight"},
              {TextAnchor::MiddleLeft, "MiddleLeft"}, {TextAnchor::MiddleCenter, "MiddleCenter"},
              {TextAnchor::MiddleRight, "MiddleRight"}, {TextAnchor::LowerLeft, "LowerLeft"},
              {TextAnchor::LowerCenter, "LowerCenter"}, {TextAnchor::LowerRight, "LowerRight"});
TL_ENUM_NAMES(FontStyle, {FontStyle::Normal, "Normal"}, {FontStyle::Bold, "Bold"},
              {FontStyle::Italic, "Italic"}, {FontStyle::BoldAndItalic, "BoldAndItalic"});
