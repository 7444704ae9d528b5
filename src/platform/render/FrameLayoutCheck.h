#pragma once
// The render check's layout rules, read off what a frame draws: every element of the user
// interface lies inside the screen's safe area, and no sign in the world (a world label, with
// the meshes under it) lands on an element of the user interface. A backdrop, an element that
// covers the whole screen or the whole safe area (a panel's dimming), is held to neither. The user interface is painted as the renderer
// paints it and each graphic's triangles bound it; a label is laid out as the renderer lays it
// out and projected through the main camera. No graphics library: it runs headless too.
//
// Rectangles are in overlay pixels: from the top-left corner, y down.

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/SpriteBatch.h"

class FontAtlas;
class Graphic;

class FrameLayoutCheck {
public:
    enum class FaultKind { OutsideSafeArea, SignOverHud };
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Fault {
        FaultKind kind;
        std::string element;  // the object path of the HUD element, or of the sign
        std::string other;    // the HUD element a sign lands on; empty otherwise
        Box box;              // the element's drawn rectangle (of the sign, for SignOverHud)
        Box limit;            // the safe area, or the HUD element covered
    };

    explicit FrameLayoutCheck(const FontAtlas& font);

    // Only world labels whose object, or one of its parents, carries this tag are signs; empty:
    // every world label.
    void SetSignTag(std::string tag) { _signTag = std::move(tag); }

    // The faults of the frame as it would be drawn now on a screen of `size` pixels.
    const std::vector<Fault>& Check(Vec2 size);
    const std::vector<Fault>& faults() const { return _faults; }
    // One line that names the fault's kind, its element and the rectangles.
    static std::string Describe(const Fault& fault);

    // The rectangles of the last check (for tests and tools).
    struct Element {
        std::string path;
        Box box;
    };
    const std::vector<Element>& hud() const { return _hud; }
    const std::vector<Element>& signs() const { return _signs; }

private:
    static void OnGraphic(const Graphic& graphic, size_t first, size_t end, void* self);
    void AddSigns(Vec2 size);

    const FontAtlas& _font;
    std::string _signTag;
    SpriteBatch _batch;
    Vec2 _size;
    std::vector<Element> _hud;
    std::vector<Element> _signs;
    std::vector<Fault> _faults;
};
