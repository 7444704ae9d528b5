#pragma once
// Draws the scene with OpenGL 3.3 core or OpenGL ES 3.0 (the same shaders for both): a shadow
// map from the scene's directional light, opaque batches, transparent ones back to front, then
// trails, particles and world text, then the 2D overlay (user interface and statistics). Needs a
// current GL context; everything it creates is released by its destructor.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SpriteBatch.h"

class Mesh;

class GlRenderer {
public:
    struct FrameStats {
        int drawCalls = 0;
        // Mesh renderers drawn, instanced or merged.
        int instances = 0;
        int triangles = 0;
    };

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // --- set-up: compiles the shaders for the context's language and loads the font
    bool Init(bool gles, std::string* error);

    // --- a frame, into the default framebuffer of this pixel size
    void RenderScene(int width, int height);
    // The 2D layer in pixels (x right, y down); drawn over the scene.
    SpriteBatch& overlay() { return _overlay; }
    void RenderOverlay(int width, int height);
    const FrameStats& stats() const { return _stats; }
    const FontAtlas& font() const { return _font; }

    // --- reading back the frame just drawn, top row first, RGBA
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        uint64_t revision = 0;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct MeshProgram {
        unsigned id = 0;
        int viewProjection, lightViewProjection, textureOffset, textureScale, lit, texture,
            receiveShadows, lightDirection, lightColor, ambient, cameraPosition, fogColor,
            fogDensity, shadowStrength, shadowTexel, shadowMap;
    };
    struct SpriteProgram {
        unsigned id = 0;
        int matrix, texture, cameraPosition, fogColor, fogDensity;
    };

    const GpuMesh* Upload(const DrawBatch& batch);
    void PruneMeshes();
    void DrawBatches(const std::vector<DrawBatch>& batches, bool shadowPass);
    void DrawSprites(const SpriteBatch& batch, const float* matrix, float fogDensity);

    bool _gles = false;
    MeshProgram _mesh{};
    unsigned _shadowProgram = 0;
    int _shadowLightViewProjection = -1;
    SpriteProgram _sprite{};

    unsigned _instanceBuffer = 0;
    size_t _instanceCapacity = 0;
    unsigned _mergedVao = 0, _mergedVbo = 0, _mergedIbo = 0;
    size_t _mergedVertexCapacity = 0, _mergedIndexCapacity = 0;
    unsigned _shadowFbo = 0, _shadowDepth = 0;
    int _shadowSize = 2048;
    unsigned _fontTexture = 0;
    unsigned _spriteVao = 0, _spriteVbo = 0;
    size_t _spriteCapacity = 0;

    std::unordered_map<const Mesh*, GpuMesh> _meshes;
    std::vector<float> _staging;
    int _framesSincePrune = 0;

    DrawList _drawList;
    SpriteBatch _world;
    SpriteBatch _overlay;
    FontAtlas _font;
    FrameStats _stats;
};
