/*
 * Turns the user interface into triangles in a SpriteBatch, graphic by graphic. AddUserInterface
 * points one Painter at the graphic's matrix, then hands the graphic to PaintImage or PaintText.
 * Those build their shapes in the graphic's local plane with y up, and Painter::Map converts each
 * corner to overlay pixels with y down as it enters the batch. Triangles added later lie over
 * earlier ones, so shadows and outlines go in before the shape they belong to. After each painted
 * graphic the caller's callback learns which vertices it added.
 */
#include "platform/render/UiGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/UI.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SpriteBatch.h"

namespace {

// Chords in a full turn; a part of a turn gets its share, so a quarter takes 10.
constexpr int kRoundSegments = 40;

struct Painter {
    SpriteBatch& batch;
    const FontAtlas& font;
    float screenHeight;
    // Must point at the current graphic's matrix before any shape is added: Map reads it without a
    // check.
    const Mat4* matrix = nullptr;

    // A point of the graphic's local plane (y up) in overlay pixels (y down).
    Vec3 Map(float x, float y) const {
        const Vec3 p = matrix->MultiplyPoint({x, y, 0});
        return {p.x, screenHeight - p.y, 0};
    }
    void Quad(float x0, float y0, float x1, float y1, Color c) {
        // On the overlay the corners run top left, top right, bottom right, bottom left.
        batch.AddQuad(Map(x0, y1), Map(x1, y1), Map(x1, y0), Map(x0, y0), c);
    }
    void Triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
        // A quad with two equal corners is a triangle.
        batch.AddQuad(Map(a.x, a.y), Map(b.x, b.y), Map(c.x, c.y), Map(c.x, c.y), color);
    }
    void Polygon4(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
        batch.AddQuad(Map(a.x, a.y), Map(b.x, b.y), Map(c.x, c.y), Map(d.x, d.y), color);
    }
    // A disc, or the part of it between two angles (radians, counter-clockwise).
    void Disc(Vec2 centre, float radius, Color color, float from = 0.0f,
              float sweep = 2.0f * MathF::PI) {
        if (radius <= 0.0f)
            return;
        // fabs lets a negative, clockwise sweep get the same number of steps; the sign still
        // steers the angles below. Even a thin slice gets three.
        const int segments = std::max(
            3, static_cast<int>(std::ceil(kRoundSegments * std::fabs(sweep) / (2 * MathF::PI))));
        Vec2 prev = centre + Vec2(std::cos(from), std::sin(from)) * radius;
        for (int i = 1; i <= segments; ++i) {
            const float a = from + sweep * static_cast<float>(i) / segments;
            const Vec2 next = centre + Vec2(std::cos(a), std::sin(a)) * radius;
            Triangle(centre, prev, next, color);
            prev = next;
        }
    }
    // A band between two radii from one angle over a sweep (radians).
    void Arc(Vec2 centre, float inner, float outer, float from, float sweep, Color color) {
        // A fixed count whatever the sweep, so a wider arc has longer chords.
        constexpr int kSegments = 16;
        for (int i = 0; i < kSegments; ++i) {
            const float a0 = from + sweep * static_cast<float>(i) / kSegments;
            const float a1 = from + sweep * static_cast<float>(i + 1) / kSegments;
            const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
            // Inner, outer, outer, inner: the corners go round the piece, as AddQuad expects.
            Polygon4(centre + d0 * inner, centre + d0 * outer, centre + d1 * outer,
                     centre + d1 * inner, color);
        }
    }
    // A straight stroke of a width between two points, with round ends.
    void Line(Vec2 a, Vec2 b, float width, Color color) {
        const Vec2 d = b - a;
        const float length = d.magnitude();
        // Also guards the division by the length below. A stroke without length draws nothing, not
        // even its round ends.
        if (length <= 1e-4f || width <= 0.0f)
            return;
        // The stroke's normal, scaled to half its width: for d = (3, 4) and width 10 it is (-4,
        // 3), which is 5 long.
        const Vec2 n = Vec2(-d.y, d.x) * (width * 0.5f / length);
        Polygon4(a + n, b + n, b - n, a - n, color);
        Disc(a, width * 0.5f, color);
        Disc(b, width * 0.5f, color);
    }
    // A rectangle with round corners of `radius` (clamped to half the short side).
    void RoundedRect(float x0, float y0, float x1, float y1, float radius, Color color) {
        if (x1 <= x0 || y1 <= y0)
            return;
        // A 100 x 40 rectangle asked for a radius of 30 gets 20, and its short sides become half
        // circles.
        radius = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
        if (radius <= 0.5f) {
            Quad(x0, y0, x1, y1, color);
            return;
        }
        // A middle column of full height, two side strips between the corners and four quarter
        // discs. The pieces meet without overlapping, so a translucent colour stays even.
        Quad(x0 + radius, y0, x1 - radius, y1, color);
        Quad(x0, y0 + radius, x0 + radius, y1 - radius, color);
        Quad(x1 - radius, y0 + radius, x1, y1 - radius, color);
        constexpr float kQuarter = MathF::PI * 0.5f;
        // Quarters in counter-clockwise order from the right: top right, top left, bottom left,
        // bottom right.
        Disc({x1 - radius, y1 - radius}, radius, color, 0.0f, kQuarter);
        Disc({x0 + radius, y1 - radius}, radius, color, kQuarter, kQuarter);
        Disc({x0 + radius, y0 + radius}, radius, color, 2.0f * kQuarter, kQuarter);
        Disc({x1 - radius, y0 + radius}, radius, color, 3.0f * kQuarter, kQuarter);
    }
};

// Sprites the renderer draws round: joystick bases and knobs, dots, buttons named so.
// Compared in place, without a lowered copy: this runs for every image of every frame.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size())
        return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        // Only `text` is lowered, so `word` must be given in lower case. The cast is needed
        // because tolower is undefined for a negative char other than EOF.
        while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

// A match anywhere in the name is enough: "JoystickBase" and "RoundButton" both count.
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
    // Here the angle is the ellipse's parameter, not the true direction: on a 100 x 50 rectangle,
    // 45 degrees gives (35.4, 17.7) from the centre, which lies at about 27 degrees.
    if (round)
        return {c.x + dx * hw, c.y + dy * hh};
    // Distances along the ray to the vertical and the horizontal sides; the nearer one is where it
    // leaves. With half sizes 50 and 20 at 45 degrees they are 70.7 and 28.3, so the point is (20,
    // 20) from the centre. The huge value stands for a side the ray runs parallel to.
    const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

// Joins points on the edge by straight chords, so a rectangle's corner comes out sharp only where
// a step lands on it.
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

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The icons drawn in code, named by their sprite: "icon/<name>", "-off" for the off state.
// Each is drawn in the square that fits the image's rectangle, first grown by the outline width
// in the outline colour, then in its own colours.
struct IconPen {
    Painter& p;
    Vec2 c;      // centre
    float u;     // half the square's side: shapes are placed in -1..1 of it
    float grow;  // the outline's width, added to every stroke and radius
    Color main, accent;
    // Set in the shadow and outline passes. DrawIcon then skips inner details, which would vanish
    // anyway in a single colour.
    bool outline;

    Vec2 At(float x, float y) const { return {c.x + x * u, c.y + y * u}; }
    // `grow` is added after scaling by `u`, so an outline has the same width on large and small
    // icons.
    void Disc(float x, float y, float r, Color col) { p.Disc(At(x, y), r * u + grow, col); }
    void Line(float x0, float y0, float x1, float y1, float w, Color col) {
        // Twice `grow`, because a stroke's width spans both of its sides.
        p.Line(At(x0, y0), At(x1, y1), w * u + 2.0f * grow, col);
    }
    void Box(float x0, float y0, float x1, float y1, float r, Color col) {
        p.RoundedRect(c.x + x0 * u - grow, c.y + y0 * u - grow, c.x + x1 * u + grow,
                      c.y + y1 * u + grow, r * u + grow, col);
    }
    void Arc(float x, float y, float r, float w, float fromDeg, float sweepDeg, Color col) {
        // `r` is the middle of the band: with u = 50, a radius of 0.3 and a width of 0.12 cover 12
        // to 18 before growing.
        p.Arc(At(x, y), r * u - w * u * 0.5f - grow, r * u + w * u * 0.5f + grow,
              fromDeg * MathF::Deg2Rad, sweepDeg * MathF::Deg2Rad, col);
    }
    void Tri(float ax, float ay, float bx, float by, float cx, float cy, Color col) {
        // Grown away from its centre, so the outline shows on every side.
        const Vec2 m = At((ax + bx + cx) / 3.0f, (ay + by + cy) / 3.0f);
        auto g = [&](float x, float y) {
            const Vec2 q = At(x, y);
            const Vec2 d = q - m;
            const float l = d.magnitude();
            // Moving the corners out by twice `grow` moves the sides of an equilateral triangle
            // out by `grow`; other shapes get roughly that. The length test avoids dividing by
            // zero at the centre.
            return l > 1e-4f ? q + d * (2.0f * grow / l) : q;
        };
        p.Triangle(g(ax, ay), g(bx, by), g(cx, cy), col);
    }
};

// Returns false for a name that is no icon.
bool DrawIcon(IconPen& pen, std::string_view name) {
    // The length test wants a name in front of the suffix, so a bare "-off" is matched whole and
    // is no icon.
    const bool off = name.size() > 4 && name.substr(name.size() - 4) == "-off";
    if (off)
        name.remove_suffix(4);
    const Color m = pen.main;
    const Color a = pen.accent;
    if (name == "speaker") {
        pen.Box(-0.62f, -0.22f, -0.3f, 0.22f, 0.06f, m);
        // Two triangles make up the cone, a four-sided shape that widens to the right.
        pen.Tri(-0.34f, 0.2f, 0.04f, 0.56f, 0.04f, -0.56f, m);
        pen.Tri(-0.34f, 0.2f, 0.04f, -0.56f, -0.34f, -0.2f, m);
        if (!off) {
            pen.Arc(0.08f, 0.0f, 0.3f, 0.12f, -50.0f, 100.0f, m);
            pen.Arc(0.08f, 0.0f, 0.56f, 0.12f, -50.0f, 100.0f, m);
        }
    } else if (name == "vibrate") {
        pen.Box(-0.26f, -0.55f, 0.26f, 0.55f, 0.12f, m);
        if (!pen.outline)
            pen.Box(-0.17f, -0.4f, 0.17f, 0.38f, 0.04f, a);
        if (!off) {
            pen.Line(-0.46f, -0.3f, -0.46f, 0.3f, 0.1f, m);
            pen.Line(-0.66f, -0.18f, -0.66f, 0.18f, 0.1f, m);
            pen.Line(0.46f, -0.3f, 0.46f, 0.3f, 0.1f, m);
            pen.Line(0.66f, -0.18f, 0.66f, 0.18f, 0.1f, m);
        }
    } else if (name == "coin") {
        pen.Disc(0.0f, 0.0f, 0.9f, m);
        // Painted from large to small: each disc covers the middle of the one before and leaves a
        // ring of it showing.
        if (!pen.outline) {
            pen.Disc(0.0f, 0.0f, 0.7f, a);
            pen.Disc(0.0f, 0.0f, 0.56f, m);
            pen.Box(-0.1f, -0.34f, 0.1f, 0.34f, 0.08f, a);
        }
    } else if (name == "push") {
        // Two chevrons pointing up: push the cart forward.
        pen.Line(-0.5f, -0.05f, 0.0f, 0.45f, 0.22f, m);
        pen.Line(0.0f, 0.45f, 0.5f, -0.05f, 0.22f, m);
        pen.Line(-0.5f, -0.5f, 0.0f, 0.0f, 0.22f, m);
        pen.Line(0.0f, 0.0f, 0.5f, -0.5f, 0.22f, m);
    } else if (name == "pointer") {
        // An arrow head pointing up with a round tail: "this way".
        pen.Tri(0.0f, 0.95f, -0.62f, 0.05f, 0.62f, 0.05f, m);
        pen.Disc(0.0f, -0.25f, 0.42f, m);
        if (!pen.outline)
            pen.Disc(0.0f, -0.25f, 0.24f, a);
    } else if (name == "cart") {
        pen.Box(-0.7f, -0.3f, 0.7f, 0.35f, 0.1f, m);
        pen.Disc(-0.4f, -0.45f, 0.2f, m);
        pen.Disc(0.4f, -0.45f, 0.2f, m);
        if (!pen.outline)
            pen.Box(-0.55f, 0.05f, 0.55f, 0.22f, 0.05f, a);
    } else if (name == "finger") {
        // A pointing hand seen from the side: a finger up from a fist.
        pen.Box(-0.16f, -0.1f, 0.12f, 0.85f, 0.14f, m);
        pen.Box(-0.45f, -0.85f, 0.5f, 0.15f, 0.25f, m);
        if (!pen.outline)
            pen.Line(-0.3f, -0.3f, 0.3f, -0.3f, 0.06f, a);
    } else {
        // Reached before anything is drawn, so an unknown name adds no vertices.
        return false;
    }
    if (off) {
        // The off state: a slash across, over a dimmed picture.
        pen.Line(-0.7f, -0.7f, 0.7f, 0.7f, 0.16f, pen.outline ? m : a);
    }
    return true;
}

void PaintIcon(Painter& p, const Image& image, const Rect& r, std::string_view name) {
    // Half the short side: in a 120 x 80 rectangle the icon is 80 across, centred.
    const float u = std::min(r.width, r.height) * 0.5f;
    IconPen pen{p, r.center(), u, 0.0f, image.color, image.accentColor, false};
    if (image.shadowColor.a > 0.0f) {
        // The shadow takes the outline's width too, so it matches the silhouette of the outlined
        // icon. With a width of zero it is the bare shape, moved by the offset.
        IconPen shadow = pen;
        shadow.c = pen.c + image.shadowOffset;
        shadow.main = shadow.accent = image.shadowColor;
        shadow.outline = true;
        shadow.grow = image.outlineWidth;
        DrawIcon(shadow, name);
    }
    if (image.outlineWidth > 0.0f && image.outlineColor.a > 0.0f) {
        IconPen edge = pen;
        edge.main = edge.accent = image.outlineColor;
        edge.outline = true;
        edge.grow = image.outlineWidth;
        DrawIcon(edge, name);
    }
    // The result is ignored: an unknown icon name simply paints nothing.
    DrawIcon(pen, name);
}

// The plain or round shape of an image, grown by `grow` on each side and moved by `offset`:
// its shadow and its outline.
void PaintUnderlay(Painter& p, const Image& image, const Rect& r, bool round, float grow,
                   Vec2 offset, Color color) {
    const float x0 = r.xMin() - grow + offset.x, x1 = r.xMax() + grow + offset.x;
    const float y0 = r.yMin() - grow + offset.y, y1 = r.yMax() + grow + offset.y;
    if (round) {
        const Rect grown = Rect::MinMax(x0, y0, x1, y1);
        Fan(p, grown, true, 0.0f, 2.0f * MathF::PI, color);
    } else {
        // Growing the radius along with the sides keeps the outline equally wide round the
        // corners. A radius of zero stays zero, so square corners stay square.
        p.RoundedRect(x0, y0, x1, y1, image.cornerRadius > 0.0f ? image.cornerRadius + grow : 0.0f,
                      color);
    }
}

void PaintImage(Painter& p, const Image& image, const Rect& r) {
    // Code below also relies on this: the strips of a round sprite divide by half the height.
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    const std::string_view sprite = image.sprite;
    // Icons leave here, so fill settings and the corner radius have no effect on them.
    if (StartsWith(sprite, "icon/")) {
        PaintIcon(p, image, r, sprite.substr(5));
        return;
    }
    const bool round = IsRound(image.sprite);
    // Only simple images get a shadow or an outline from here on; a filled image shows just its
    // filled part.
    const bool underlay = image.type == ImageType::Simple;
    if (underlay && image.shadowColor.a > 0.0f)
        PaintUnderlay(p, image, r, round, image.outlineWidth, image.shadowOffset,
                      image.shadowColor);
    if (underlay && image.outlineWidth > 0.0f && image.outlineColor.a > 0.0f)
        PaintUnderlay(p, image, r, round, image.outlineWidth, Vec2::zero(), image.outlineColor);
    const bool filled = image.type == ImageType::Filled;
    const float fill = filled ? MathF::Clamp01(image.fillAmount()) : 1.0f;
    if (fill <= 0.0f)
        return;
    const Color c = image.color;

    if (filled && image.fillMethod == FillMethod::Radial360) {
        // Origins: bottom, right, top, left; the sweep runs clockwise unless asked otherwise.
        static constexpr float kStarts[] = {-MathF::PI / 2, 0.0f, MathF::PI / 2, MathF::PI};
        // The clamp keeps an origin outside 0..3 from reading past the table.
        const float start = kStarts[std::clamp(image.fillOrigin, 0, 3)];
        // With y up, clockwise means a falling angle. Origin 2 with a fill of 0.25 runs from 90
        // degrees down to 0, the upper right quarter.
        const float sweep = fill * 2.0f * MathF::PI * (image.fillClockwise ? -1.0f : 1.0f);
        // A full rectangle goes in as one quad, since the fan's chords can cut across its corners.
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
        // Origin 1 keeps the right end: 200 wide with a fill of 0.25 leaves the last 50. Other
        // values keep the left end.
        if (image.fillOrigin == 1) {
            x0 = x1 - r.width * fill;
        } else {
            x1 = x0 + r.width * fill;
        }
    } else if (filled) {
        // Any remaining fill method is treated as vertical. Origin 1 keeps the top, since y is up
        // here; other values keep the bottom.
        if (image.fillOrigin == 1) {
            y0 = y1 - r.height * fill;
        } else {
            y1 = y0 + r.height * fill;
        }
    }
    if (!round) {
        // The corner radius is for unfilled images; an axis-filled one has square ends.
        if (!filled && image.cornerRadius > 0.0f) {
            p.RoundedRect(x0, y0, x1, y1, image.cornerRadius, c);
        } else {
            p.Quad(x0, y0, x1, y1, c);
        }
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
        // The strip's middle as -1..1 of the half height. The ellipse's half width there follows
        // from the circle equation: at 0.6 it is 0.8 of `hw`. The max keeps rounding from putting
        // a negative number under the root.
        const float mid = ((sy0 + sy1) * 0.5f - centre.y) / hh;
        const float half = hw * std::sqrt(std::max(0.0f, 1.0f - mid * mid));
        const float ax = std::max(centre.x - half, x0), bx = std::min(centre.x + half, x1);
        const float ay = std::max(sy0, y0), by = std::min(sy1, y1);
        // A strip beyond the filled part comes out inverted after clipping and is skipped.
        if (ax < bx && ay < by)
            p.Quad(ax, ay, bx, by, c);
    }
}

// Goes over the lines twice: first to count them and find the widest, which settles the size, then
// to place and draw each one. Nothing is clipped to the rectangle, so text that is too large runs
// past it.
void PaintText(Painter& p, const Text& text, const Rect& r, std::vector<FontAtlas::Quad>& glyphs) {
    if (!p.font.loaded() || text.text.empty() || text.fontSize <= 0)
        return;
    const std::string_view all = text.text;
    int lines = 1;
    float widest = 0.0f;
    for (size_t start = 0;;) {
        const size_t end = all.find('\n', start);
        // On the last line `end` is npos; the count is then larger than what is left, and substr
        // stops at the end of the text. A trailing newline adds an empty line to the height.
        widest = std::max(widest, p.font.Measure(all.substr(start, end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        ++lines;
    }
    float size = static_cast<float>(text.fontSize);
    // Best fit only shrinks: the font size is the upper limit and 1 the lower. With glyphs baked
    // at 48 and a widest line of 480, a rectangle 200 wide allows a size of 20. Text without width
    // keeps its size, which also avoids dividing by zero.
    if (text.bestFit && widest > 0.0f) {
        const float byWidth = r.width / (widest / p.font.pixelHeight());
        const float byHeight = r.height / (1.2f * static_cast<float>(lines));
        size = std::max(1.0f, std::min({size, byWidth, byHeight}));
    }
    // Scale from baked pixels to the graphic's units, applied to widths and glyph corners alike.
    const float k = size / p.font.pixelHeight();
    const float lineHeight = size * 1.2f;
    const float block = lineHeight * static_cast<float>(lines);
    const int a = static_cast<int>(text.alignment);
    // Relies on the alignment values running row by row, three to a row: 5 gives column 2, row 1,
    // which is right and middle.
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
        // Layout appends, so the previous line's glyphs must go first; clearing keeps the storage.
        glyphs.clear();
        p.font.Layout(s, glyphs);
        // The outline: the line drawn eight times around its place in the outline colour.
        static constexpr float kRing[8][2] = {
            {1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
            {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
        const bool outlined = text.outlineWidth > 0.0f && text.outlineColor.a > 0.0f;
        const float w = outlined ? text.outlineWidth : 0.0f;
        // Passes 0 to 7 draw the ring and pass 8 the text itself, last so that it lies on top.
        // Without an outline the loop starts at 8 and runs once; with one, each glyph costs nine
        // quads.
        for (int pass = outlined ? 0 : 8; pass <= 8; ++pass) {
            const float dx = pass < 8 ? kRing[pass][0] * w : 0.0f;
            const float dy = pass < 8 ? kRing[pass][1] * w : 0.0f;
            const Color color = pass < 8 ? text.outlineColor : text.color;
            for (const FontAtlas::Quad& q : glyphs) {
                const float gx0 = left + q.x0 * k + dx, gx1 = left + q.x1 * k + dx;
                // Glyph y grows down.
                const float gy0 = baseline - q.y0 * k + dy, gy1 = baseline - q.y1 * k + dy;
                // The two atlas points belong to the first and third corners, the glyph's top left
                // and bottom right.
                p.batch.AddTexturedQuad(p.Map(gx0, gy0), p.Map(gx1, gy0), p.Map(gx1, gy1),
                                        p.Map(gx0, gy1), {q.s0, q.t0}, {q.s1, q.t1}, color);
            }
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

}  // namespace

void AddUserInterface(SpriteBatch& batch, const FontAtlas& font, Vec2 screenSize,
                      GraphicPainted painted, void* context) {
    // Kept between calls so that frames reuse its storage. Calls share it, so two must not run at
    // the same time.
    static std::vector<FontAtlas::Quad> glyphs = [] {
        std::vector<FontAtlas::Quad> v;
        v.reserve(256);
        return v;
    }();
    Painter painter{batch, font, screenSize.y};
    UI::ForEachGraphic([&](Graphic& g, const Rect& rect) {
        // A transparent graphic is skipped whole: its shadow and outline, which have colours of
        // their own, go too, and the callback is not called for it.
        if (g.color.a <= 0.0f)
            return;
        // Replaced for each graphic, because the painter holds only a pointer to the object's
        // matrix.
        painter.matrix = &g.sceneObject().localToWorldMatrix();
        // An index rather than a pointer, since the vertex list may move in memory as it grows.
        const size_t first = batch.vertices().size();
        if (const auto* image = dynamic_cast<const Image*>(&g)) {
            PaintImage(painter, *image, rect);
        } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
            PaintText(painter, *text, rect, glyphs);
        }
        // Also called for a graphic that added nothing; `first` then equals the end, so the
        // callback must accept an empty range.
        if (painted != nullptr)
            painted(g, first, batch.vertices().size(), context);
    });
}
