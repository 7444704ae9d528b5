#pragma once
// Coloured, optionally textured triangles gathered on the CPU for one draw call: trails, particle
// bursts, world text and the user interface. The vertex list keeps its capacity between frames.
// Also builds the geometry of the world effects from their components, facing a camera.

#include <vector>

#include "platform/Math.h"
#include "platform/render/FontAtlas.h"

class TrailRenderer;
class ParticleEffect;
class TextLabel3D;

struct SpriteVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

class SpriteBatch {
public:
    explicit SpriteBatch(size_t reserveVertices = 16384);

    // --- building
    void Clear() { _vertices.clear(); }
    // Untextured shapes use this point of the atlas (a texel of full coverage).
    void SetSolidUv(float u, float v) {
        _solidU = u;
        _solidV = v;
    }
    // Corners in order around the quad.
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color);
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb, Color cc, Color cd);
    void AddTexturedQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvA, Vec2 uvC, Color color);
    // A screen rectangle (x right, y down) in pixels.
    void AddRect(float x, float y, float w, float h, Color color);
    // One line of text whose top-left corner is at (x, y) in pixels (y down); `size` is the
    // height of a line in pixels.
    void AddText(const FontAtlas& font, std::string_view text, float x, float y, float size,
                 Color color);

    // --- world effects, as seen from a camera with these right and up directions
    void AddTrail(const TrailRenderer& trail, Vec3 cameraPosition);
    void AddParticles(const ParticleEffect& effect, Vec3 cameraRight, Vec3 cameraUp);
    void AddLabel(const FontAtlas& font, const TextLabel3D& label, Vec3 cameraRight, Vec3 cameraUp);

    // --- the result
    const std::vector<SpriteVertex>& vertices() const { return _vertices; }
    int triangleCount() const { return static_cast<int>(_vertices.size() / 3); }

private:
    void Push(Vec3 p, float u, float v, Color c) {
        _vertices.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    }

    std::vector<SpriteVertex> _vertices;
    std::vector<FontAtlas::Quad> _glyphs;
    float _solidU = 0.0f;
    float _solidV = 0.0f;
};
