#pragma once
// Turns the enabled mesh renderers into few draws. Colours travel with each instance or vertex,
// so a draw is split only by what the shader cannot vary per object: the look (lit or not, the
// texture pattern with its offset and scale, receiving shadows) and, for instancing, the mesh.
//
// - A mesh drawn often enough in one look (the rails of every colour) is one instanced draw.
// - Everything else of a look (a character's parts, a cart, tracks, gates, scenery) is merged:
//   its vertices are put into world space here, one stream for the frame, and drawn with one call
//   per look.
// - Transparent objects are drawn after, farthest first; neighbours in that order that share a
//   look are merged into one call, which keeps their order since triangles of a call are drawn
//   in order.
//
// Within a draw the objects that cast shadows come first, so the shadow pass draws a prefix of
// the same batch. No graphics library here: the builder is tested and benchmarked headless.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Math.h"

class Mesh;
class MeshFilter;
class MeshRenderer;
struct Material;

// What an instanced draw reads per copy.
struct DrawInstance {
    Mat4 matrix;
    Color color;     // the material's colour; alpha 1 unless the material is transparent
    Color emission;  // alpha unused
};

// A vertex of the merged stream, in world space, colour and emission baked in.
struct MergedVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
    Color emission;
};

struct DrawBatch {
    // Instanced: the mesh and the filter of its first copy (its shared mesh lets the renderer
    // notice a freed mesh). Null for a range of the merged stream.
    const Mesh* mesh = nullptr;
    const MeshFilter* filter = nullptr;
    // The look: texture, its offset and scale, lit. Colours come from instances or vertices.
    const Material* material = nullptr;
    // Instanced: instances from `first`; merged: indices of the merged stream from `first`.
    int first = 0;
    int count = 0;
    // The first `shadowCount` of those cast shadows.
    int shadowCount = 0;
    bool receiveShadows = true;
    // How many objects the batch draws.
    int objects = 0;

    bool merged() const { return mesh == nullptr; }
};

class DrawList {
public:
    // A mesh is drawn instanced in a look when its copies there have at least this many vertices
    // between them (below it, merging them costs less than a draw call), and always when one
    // copy has more than kMergeMaxVertices.
    static constexpr int kInstanceVertices = 2048;
    static constexpr int kMergeMaxVertices = 4096;

    DrawList();

    // --- building
    void Build(const std::vector<MeshRenderer*>& renderers, Vec3 cameraPosition);

    // --- the result
    const std::vector<DrawBatch>& opaque() const { return _opaque; }
    const std::vector<DrawBatch>& transparent() const { return _transparent; }
    const std::vector<DrawInstance>& instances() const { return _instances; }
    const std::vector<MergedVertex>& mergedVertices() const { return _vertices; }
    const std::vector<uint32_t>& mergedIndices() const { return _indices; }
    // What of the merged stream this build rewrote, [first, second): the rest is as the last
    // build left it, so a renderer that keeps the stream uploads only these.
    std::pair<size_t, size_t> rewrittenVertices() const { return _dirtyVertices; }
    std::pair<size_t, size_t> rewrittenIndices() const { return _dirtyIndices; }
    int batchCount() const { return static_cast<int>(_opaque.size() + _transparent.size()); }
    // Draw calls of the scene's meshes: the batches and the shadow pass's share of them.
    int drawCalls() const;
    int objectCount() const { return _objects; }

private:
    struct Item {
        const Mesh* mesh;
        const MeshFilter* filter;
        const Material* material;
        const Mat4* matrix;
        float distance;
        int order;
        int vertices;
        int look;  // index into _looks
        uint64_t meshSerial;
        bool castShadows;
        bool receiveShadows;
    };
    struct Look {
        bool lit;
        int texture;
        Vec2 offset, scale;
        bool receiveShadows;
        bool operator==(const Look&) const = default;
    };
    // The look's number in this frame's list: few looks, found by a short scan.
    int LookOf(const Material& material, bool receiveShadows);
    void BuildOpaque();
    void BuildTransparent();
    void AddInstanced(const Item* items, size_t count, std::vector<DrawBatch>& out);
    void AppendMerged(const Item& item);

    std::vector<Look> _looks;
    std::vector<Item> _opaqueItems;
    std::vector<Item> _transparentItems;
    std::vector<const Item*> _merging;
    std::vector<DrawBatch> _opaque;
    std::vector<DrawBatch> _transparent;
    std::vector<DrawInstance> _instances;
    // What was merged at each place of the stream in the last build.
    struct Slot {
        uint64_t meshSerial;
        uint64_t meshRevision;
        Mat4 matrix;
        Color color, emission;
        size_t firstVertex, firstIndex;
        bool operator==(const Slot& o) const {
            return meshSerial == o.meshSerial && meshRevision == o.meshRevision &&
                   std::memcmp(matrix.m, o.matrix.m, sizeof(matrix.m)) == 0 && color == o.color &&
                   emission == o.emission && firstVertex == o.firstVertex &&
                   firstIndex == o.firstIndex;
        }
    };
    std::vector<Slot> _slots;
    size_t _slot = 0;
    std::vector<MergedVertex> _vertices;
    std::vector<uint32_t> _indices;
    size_t _vertexEnd = 0, _indexEnd = 0;
    std::pair<size_t, size_t> _dirtyVertices, _dirtyIndices;
    int _objects = 0;
};
