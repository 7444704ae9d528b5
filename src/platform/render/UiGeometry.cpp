#include "platform/render/UiGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/UI.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SpriteBatch.h"

namespace {

constexpr int kRoundSegments = 40;

struct Painter {
    SpriteBatch& batch;
    const FontAtlas& font;
    float screenHeight;
    const Mat4* matrix = nullptr;

    // A point of the graphic's local plane (y up) in overlay pixels (y down).
    Vec3 Map(float x, float y) const {
        const Vec3 p = matrix->MultiplyPoint({x, y, 0});
        return {p.x, screenHeight - p.y, 0};
    }
    void Quad(float x0, float y0, float x1, float y1, Color c) {
        batch.AddQuad(Map(x0, y1), Map(x1, y1), Map(x1, y0), Map(x0, y0), c);
    }
    void Triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
        // A quad with two equal corners is a triangle.
        batch.AddQuad(Map(a.x, a.y), Map(b.x, b.y), Map(c.x, c.y), Map(c.x, c.y), color);
    }
};

// Sprites the renderer draws round: joystick bases and knobs, dots, buttons named so.
// Compared in place, without a lowered copy: this runs for every image of every frame.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size())
        return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

bool IsRound(std::string_view sprite) {
    for (std::string_view word : {"circle", "round", "knob", "dot", "joystick", "disc"}) {
        if (ContainsIgnoringCase(sprite, word))
            return true;
    }
    return false;
}

// The point where a ray from the centre at `angle` leaves the rectangle (or the inscribed
// ellipse, for round sprites).
Vec2 Edge(const Rect& r, float angle, bool round) {
    const Vec2 c = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const float dx = std::cos(angle), dy = std::sin(angle);
    if (round)
        return {c.x + dx * hw, c.y + dy * hh};
    const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

void Fan(Painter& p, const Rect& r, bool round, float start, float sweep, Color c) {
    const int segments = std::max(
        3, static_cast<int>(std::ceil(kRoundSegments * std::fabs(sweep) / (2 * MathF::PI))));
    const Vec2 centre = r.center();
    Vec2 prev = Edge(r, start, round);
    for (int i = 1; i <= segments; ++i) {
        const Vec2 next = Edge(r, start + sweep * static_cast<float>(i) / segments, round);
        p.Triangle(centre, prev, next, c);
        prev = next;
    }
}

void PaintImage(Painter& p, const Image& image, const Rect& r) {
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    const bool round = IsRound(image.sprite);
    const bool filled = image.type == ImageType::Filled;
    const float fill = filled ? MathF::Clamp01(image.fillAmount()) : 1.0f;
    if (fill <= 0.0f)
        return;
    const Color c = image.color;

    if (filled && image.fillMethod == FillMethod::Radial360) {
        // Origins: bottom, right, top, left; the sweep runs clockwise unless asked otherwise.
        static constexpr float kStarts[] = {-MathF::PI / 2, 0.0f, MathF::PI / 2, MathF::PI};
        const float start = kStarts[std::clamp(image.fillOrigin, 0, 3)];
        const float sweep = fill * 2.0f * MathF::PI * (image.fillClockwise ? -1.0f : 1.0f);
        if (!round && fill >= 1.0f) {
            p.Quad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), c);
        } else {
            Fan(p, r, round, start, sweep, c);
        }
        return;
    }

    // The part an axis fill leaves showing.
    float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
    if (filled && image.fillMethod == FillMethod::Horizontal) {
        if (image.fillOrigin == 1) {
            x0 = x1 - r.width * fill;
        } else {
            x1 = x0 + r.width * fill;
        }
    } else if (filled) {
        if (image.fillOrigin == 1) {
            y0 = y1 - r.height * fill;
        } else {
            y1 = y0 + r.height * fill;
        }
    }
    if (!round) {
        p.Quad(x0, y0, x1, y1, c);
        return;
    }
    if (!filled) {
        Fan(p, r, true, 0.0f, 2.0f * MathF::PI, c);
        return;
    }
    // A round sprite cut by an axis fill: horizontal strips of the ellipse, clipped.
    const Vec2 centre = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    constexpr int kStrips = 24;
    for (int i = 0; i < kStrips; ++i) {
        const float sy0 = r.yMin() + r.height * static_cast<float>(i) / kStrips;
        const float sy1 = r.yMin() + r.height * static_cast<float>(i + 1) / kStrips;
        const float mid = ((sy0 + sy1) * 0.5f - centre.y) / hh;
        const float half = hw * std::sqrt(std::max(0.0f, 1.0f - mid * mid));
        const float ax = std::max(centre.x - half, x0), bx = std::min(centre.x + half, x1);
        const float ay = std::max(sy0, y0), by = std::min(sy1, y1);
        if (ax < bx && ay < by)
            p.Quad(ax, ay, bx, by, c);
    }
}

void PaintText(Painter& p, const Text& text, const Rect& r, std::vector<FontAtlas::Quad>& glyphs) {
    if (!p.font.loaded() || text.text.empty() || text.fontSize <= 0)
        return;
    const std::string_view all = text.text;
    int lines = 1;
    float widest = 0.0f;
    for (size_t start = 0;;) {
        const size_t end = all.find('\n', start);
        widest = std::max(widest, p.font.Measure(all.substr(start, end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        ++lines;
    }
    float size = static_cast<float>(text.fontSize);
    if (text.bestFit && widest > 0.0f) {
        const float byWidth = r.width / (widest / p.font.pixelHeight());
        const float byHeight = r.height / (1.2f * static_cast<float>(lines));
        size = std::max(1.0f, std::min({size, byWidth, byHeight}));
    }
    const float k = size / p.font.pixelHeight();
    const float lineHeight = size * 1.2f;
    const float block = lineHeight * static_cast<float>(lines);
    const int a = static_cast<int>(text.alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = r.yMax();
    if (row == 1)
        top = r.center().y + block * 0.5f;
    if (row == 2)
        top = r.yMin() + block;
    int line = 0;
    for (size_t start = 0;; ++line) {
        const size_t end = all.find('\n', start);
        const std::string_view s = all.substr(start, end - start);
        const float width = p.font.Measure(s) * k;
        float left = r.xMin();
        if (column == 1)
            left = r.center().x - width * 0.5f;
        if (column == 2)
            left = r.xMax() - width;
        // Capitals sit in the middle of their line.
        const float baseline =
            top - lineHeight * (static_cast<float>(line) + 0.5f) - p.font.ascent() * k * 0.5f;
        glyphs.clear();
        p.font.Layout(s, glyphs);
        for (const FontAtlas::Quad& q : glyphs) {
            const float gx0 = left + q.x0 * k, gx1 = left + q.x1 * k;
            const float gy0 = baseline - q.y0 * k, gy1 = baseline - q.y1 * k;  // glyph y grows down
            p.batch.AddTexturedQuad(p.Map(gx0, gy0), p.Map(gx1, gy0), p.Map(gx1, gy1),
                                    p.Map(gx0, gy1), {q.s0, q.t0}, {q.s1, q.t1}, text.color);
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

}  // namespace

void AddUserInterface(SpriteBatch& batch, const FontAtlas& font, Vec2 screenSize,
                      GraphicPainted painted, void* context) {
    static std::vector<FontAtlas::Quad> glyphs = [] {
        std::vector<FontAtlas::Quad> v;
        v.reserve(256);
        return v;
    }();
    Painter painter{batch, font, screenSize.y};
    UI::ForEachGraphic([&](Graphic& g, const Rect& rect) {
        if (g.color.a <= 0.0f)
            return;
        painter.matrix = &g.sceneObject().localToWorldMatrix();
        const size_t first = batch.vertices().size();
        if (const auto* image = dynamic_cast<const Image*>(&g)) {
            PaintImage(painter, *image, rect);
        } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
            PaintText(painter, *text, rect, glyphs);
        }
        if (painted != nullptr)
            painted(g, first, batch.vertices().size(), context);
    });
}
