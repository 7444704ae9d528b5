#pragma once
// Turns the enabled mesh renderers into draw batches: every copy of one mesh with one material
// becomes a single instanced draw, so the number of draw calls follows the number of distinct
// looks, not the number of objects. Opaque batches come first, grouped by material then mesh;
// transparent objects follow, farthest first, grouped only where neighbours in that order match.
// No graphics library here: the builder is tested and benchmarked headless.

#include <vector>

#include "platform/Math.h"

class Mesh;
class MeshFilter;
class MeshRenderer;
struct Material;

struct DrawBatch {
    const Mesh* mesh = nullptr;
    // The filter of the first instance; its shared mesh lets the renderer notice a freed mesh.
    const MeshFilter* filter = nullptr;
    const Material* material = nullptr;
    int firstInstance = 0;
    int instanceCount = 0;
    bool castShadows = false;
    bool receiveShadows = true;
};

class DrawList {
public:
    DrawList();

    // --- building
    void Build(const std::vector<MeshRenderer*>& renderers, Vec3 cameraPosition);

    // --- the result
    const std::vector<DrawBatch>& opaque() const { return _opaque; }
    const std::vector<DrawBatch>& transparent() const { return _transparent; }
    // World matrices of every instance, batch after batch.
    const std::vector<Mat4>& instanceMatrices() const { return _matrices; }
    int batchCount() const { return static_cast<int>(_opaque.size() + _transparent.size()); }
    int instanceCount() const { return static_cast<int>(_matrices.size()); }

private:
    struct Item {
        const Mesh* mesh;
        const MeshFilter* filter;
        const Material* material;
        const Mat4* matrix;
        float distance;
        int order;
        bool castShadows;
        bool receiveShadows;
    };
    static bool SameBatch(const Item& a, const Item& b);
    void Emit(const std::vector<Item>& items, std::vector<DrawBatch>& out);

    std::vector<Item> _opaqueItems;
    std::vector<Item> _transparentItems;
    std::vector<DrawBatch> _opaque;
    std::vector<DrawBatch> _transparent;
    std::vector<Mat4> _matrices;
};
