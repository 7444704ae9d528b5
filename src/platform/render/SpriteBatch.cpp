/*
 * Turns rectangles, text, ribbons, particles and labels into one flat list of vertices, six per
 * quad and without indices. The shapes all end in AddQuad or AddTexturedQuad, which write through
 * Push. Untextured ones sample the point given to SetSolidUv, so it must be set before they are
 * added, since the coordinates are copied into each vertex. Calls append in drawing order until
 * Clear empties the list. AddText and AddLabel share one scratch glyph list, cleared before each
 * layout.
 */
#include "platform/render/SpriteBatch.h"

#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

SpriteBatch::SpriteBatch(size_t reserveVertices) {
    _vertices.reserve(reserveVertices);
    _glyphs.reserve(256);
}

void SpriteBatch::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
    AddQuad(a, b, c, d, color, color, color, color);
}

void SpriteBatch::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb, Color cc, Color cd) {
    // Two triangles, a-b-c and a-c-d, share the diagonal a-c, so corners given out of order would
    // fold the quad.
    Push(a, _solidU, _solidV, ca);
    Push(b, _solidU, _solidV, cb);
    Push(c, _solidU, _solidV, cc);
    Push(a, _solidU, _solidV, ca);
    Push(c, _solidU, _solidV, cc);
    Push(d, _solidU, _solidV, cd);
}

void SpriteBatch::AddTexturedQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvC, Color color) {
    // a is the top-left corner (uvA), c the bottom-right (uvC); b and d take one of each.
    Push(a, uvA.x, uvA.y, color);
    Push(b, uvC.x, uvA.y, color);
    Push(c, uvC.x, uvC.y, color);
    Push(a, uvA.x, uvA.y, color);
    Push(c, uvC.x, uvC.y, color);
    Push(d, uvA.x, uvC.y, color);
}

void SpriteBatch::AddRect(float x, float y, float w, float h, Color color) {
    AddQuad({x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, color);
}

void SpriteBatch::AddText(const FontAtlas& font, std::string_view text, float x, float y,
                          float size, Color color) {
    if (!font.loaded() || text.empty())
        return;
    _glyphs.clear();
    font.Layout(text, _glyphs);
    // Scales from atlas pixels to the wanted size: an atlas of height 48 drawn at 24 gives 0.5.
    const float k = size / font.pixelHeight();
    // The baseline sits so that capitals are centred in the line.
    const float baseline = y + size * 0.5f + font.ascent() * k * 0.5f;
    for (const FontAtlas::Quad& q : _glyphs) {
        const float x0 = x + q.x0 * k, x1 = x + q.x1 * k;
        const float y0 = baseline + q.y0 * k, y1 = baseline + q.y1 * k;
        AddTexturedQuad({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {q.s0, q.t0},
                        {q.s1, q.t1}, color);
    }
}

void SpriteBatch::AddTrail(const TrailRenderer& trail, Vec3 cameraPosition) {
    const int n = trail.pointCount();
    // A single point has no direction to build a ribbon along.
    if (n < 2)
        return;
    // Each point gets a pair of vertices across the ribbon, turned to face the camera.
    Vec3 prevLeft, prevRight;
    Color prevColor;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = trail.point(i).position;
        // Looks ahead to the next point; the last one reuses the segment behind it, which exists
        // because n is at least 2.
        const Vec3 along =
            i + 1 < n ? trail.point(i + 1).position - p : p - trail.point(i - 1).position;
        // Perpendicular to both the path and the line of sight, so the ribbon shows its broad
        // side. Normalizing leaves the width to `half` alone.
        Vec3 side = Vec3::Cross(along, cameraPosition - p).normalized();
        const float age = trail.NormalisedAge(i);
        const float half = trail.WidthAt(age) * 0.5f;
        const Vec3 left = p - side * half, right = p + side * half;
        const Color color = trail.ColorAt(age);
        // Joins the previous pair to this one, giving n - 1 quads. Left and right swap on the far
        // edge to keep the corners going round.
        if (i > 0)
            AddQuad(prevLeft, prevRight, right, left, prevColor, prevColor, color, color);
        prevLeft = left;
        prevRight = right;
        prevColor = color;
    }
}

void SpriteBatch::AddParticles(const ParticleEffect& effect, Vec3 cameraRight, Vec3 cameraUp) {
    for (int i = 0; i < effect.particleCount(); ++i) {
        const float age = effect.NormalisedAge(i);
        const float h = effect.SizeAt(age) * 0.5f;
        const Vec3 p = effect.particle(i).position;
        // Scaled camera axes make each particle a square parallel to the screen.
        const Vec3 r = cameraRight * h, u = cameraUp * h;
        AddQuad(p - r + u, p + r + u, p + r - u, p - r - u, effect.ColorAt(age));
    }
}

void SpriteBatch::AddLabel(const FontAtlas& font, const TextLabel3D& label, Vec3 cameraRight,
                           Vec3 cameraUp) {
    if (!font.loaded() || label.text.empty())
        return;
    const SceneObject& o = label.sceneObject();
    Vec3 right = label.faceCamera ? cameraRight : o.right();
    Vec3 up = label.faceCamera ? cameraUp : o.up();
    // Only the x scale counts, so a label grows evenly and cannot be stretched.
    const float scale = o.lossyScale().x * label.unitsToWorld;
    const float k = label.fontSize / font.pixelHeight() * scale;
    _glyphs.clear();
    font.Layout(label.text, _glyphs);
    const float width = font.Measure(label.text) * k;
    float startX = label.anchoredPosition.x * scale;
    // Shifts the start by the measured width: text 6 units wide begins 3 to the left when centred
    // and 6 when right-aligned.
    if (label.alignment == TextLabel3D::Alignment::Center)
        startX -= width * 0.5f;
    if (label.alignment == TextLabel3D::Alignment::Right)
        startX -= width;
    // The label's position is the middle of its capitals.
    const float baseY = label.anchoredPosition.y * scale - font.ascent() * k * 0.5f;
    const Vec3 origin = o.position();
    // Places a point of the label's flat layout in the world, along whichever axes were chosen
    // above.
    auto at = [&](float x, float y) { return origin + right * (startX + x) + up * (baseY + y); };
    for (const FontAtlas::Quad& q : _glyphs) {
        // Glyph quads grow downwards; the world's up is +y.
        const float x0 = q.x0 * k, x1 = q.x1 * k, top = -q.y0 * k, bottom = -q.y1 * k;
        AddTexturedQuad(at(x0, top), at(x1, top), at(x1, bottom), at(x0, bottom), {q.s0, q.t0},
                        {q.s1, q.t1}, label.color);
    }
}
