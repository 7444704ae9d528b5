/*
 * Collects an item for each drawable renderer, sorts the items and turns them into batches over
 * shared arrays: instances for copies drawn from their own mesh, and one world-space vertex and
 * index stream for the rest. Opaque items go first, grouped by look and then mesh; transparent
 * ones follow from back to front. The merged stream outlives a build: an object is compared with
 * the slot recorded at the same place last time and written again only if something differs.
 * Batches hold plain pointers to meshes, filters and materials and keep none of them alive.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "platform/Mesh.h"
#include "platform/Rendering.h"

namespace {

// An opaque material's own alpha is ignored, so a leftover value below 1 cannot reach the
// instances or vertices.
Color InstanceColor(const Material& m) {
    Color c = m.color;
    if (!m.transparent)
        c.a = 1.0f;
    return c;
}

// The matrix that carries normals to world space: the inverse transpose of the upper 3 x 3,
// up to a positive factor (the normals are normalised afterwards), from its cofactors C (row r of
// the result in out[3r..3r+2]).
void NormalMatrix(const Mat4& m, float out[9]) {
    // The matrix is stored column by column, so a, b, c are its first row.
    const float a = m.m[0], b = m.m[4], c = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    // Rows of the cofactor matrix, which is the inverse transpose times the determinant.
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float c10 = c * h - b * i, c11 = a * i - c * g, c12 = b * g - a * h;
    const float c20 = b * f - c * e, c21 = c * d - a * f, c22 = a * e - b * d;
    // Only the sign of the determinant is used. Without it a mirrored object's normals would point
    // inward: scale (-1, 1, 1) gives cofactors (1, -1, -1) on the diagonal and det -1, so the
    // result is (-1, 1, 1). As nothing is divided by it, a flattened object with det 0 still gets
    // finite numbers.
    const float det = a * c00 + b * c01 + c * c02;
    const float s = det < 0.0f ? -1.0f : 1.0f;
    // The inverse transpose is C / det: a world normal's row r is C's row r times the local one.
    const float cof[9] = {c00, c01, c02, c10, c11, c12, c20, c21, c22};
    for (int k = 0; k < 9; ++k)
        out[k] = cof[k] * s;
}

}  // namespace

// The lists are cleared or trimmed between builds, which keeps their capacity, so scenes within
// these sizes do not reallocate them.
DrawList::DrawList() {
    _looks.reserve(64);
    _slots.reserve(2048);
    _opaqueItems.reserve(2048);
    _transparentItems.reserve(256);
    _merging.reserve(2048);
    _opaque.reserve(256);
    _transparent.reserve(256);
    _instances.reserve(2048);
    _vertices.reserve(65536);
    _indices.reserve(131072);
}

// Colour and emission are not compared, so a red and a blue material that otherwise match share a
// number and can share a draw. Numbers follow the order of first use and hold for one build only.
int DrawList::LookOf(const Material& m, bool receiveShadows) {
    const Look look{m.lit, static_cast<int>(m.mainTexture), m.mainTextureOffset, m.mainTextureScale,
                    receiveShadows};
    for (size_t i = 0; i < _looks.size(); ++i) {
        if (_looks[i] == look)
            return static_cast<int>(i);
    }
    _looks.push_back(look);
    return static_cast<int>(_looks.size()) - 1;
}

// An opaque batch with casters is drawn twice, once for the shadow pass. Three opaque batches, two
// of them casting, and one transparent batch make 2 + 2 + 1 + 1 = 6 calls.
int DrawList::drawCalls() const {
    int calls = 0;
    for (const DrawBatch& b : _opaque)
        calls += b.shadowCount > 0 ? 2 : 1;
    return calls + static_cast<int>(_transparent.size());
}

void DrawList::Build(const std::vector<MeshRenderer*>& renderers, Vec3 cameraPosition) {
    _looks.clear();
    _opaqueItems.clear();
    _transparentItems.clear();
    _opaque.clear();
    _transparent.clear();
    _instances.clear();
    // The merged stream is rewritten only where it changed (see AppendMerged).
    _slot = 0;
    _vertexEnd = 0;
    _indexEnd = 0;
    _dirtyVertices = {0, 0};
    _dirtyIndices = {0, 0};
    _objects = 0;

    int order = 0;
    for (const MeshRenderer* r : renderers) {
        const Material* material = r->sharedMaterial().get();
        if (material == nullptr)
            continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        // Skipped renderers take no order number, so `order` ends as the count of objects drawn.
        if (filter == nullptr || !filter->mesh() || filter->mesh()->indices.empty())
            continue;
        const SceneObject& o = r->sceneObject();
        const Mat4& matrix = o.localToWorldMatrix();
        const Mesh* mesh = filter->mesh().get();
        Item item{};
        item.mesh = mesh;
        item.filter = filter;
        item.material = material;
        item.matrix = &matrix;
        item.order = order++;
        item.vertices = static_cast<int>(mesh->positions.size());
        item.look = LookOf(*material, r->receiveShadows);
        item.meshSerial = mesh->serial.value();
        item.castShadows = r->castShadows;
        item.receiveShadows = r->receiveShadows;
        // A transparent material at full alpha goes with the opaque items, where it can be
        // instanced and cast shadows; at alpha 0.5 it is sorted by distance instead.
        if (material->transparent && material->color.a < 1.0f - 1e-4f) {
            // Sorting by the object's origin is enough for tracks and markers; an object that
            // pierces another transparent one may blend in the wrong order.
            const Vec3 d = matrix.GetPosition() - cameraPosition;
            // The squared distance sorts the same way as the distance and saves a square root.
            item.distance = d.sqrMagnitude();
            _transparentItems.push_back(item);
        } else {
            _opaqueItems.push_back(item);
        }
    }
    _objects = order;
    BuildOpaque();
    BuildTransparent();
    // Slots are trimmed together with the stream. A slot left beyond the end could match in a
    // later build although its vertices had been dropped.
    _slots.resize(_slot);
    _vertices.resize(_vertexEnd);
    _indices.resize(_indexEnd);
}

void DrawList::BuildOpaque() {
    // By creation, not by address: the order, and with it the picture where faces touch, is then
    // the same in every run. Within a mesh the shadow casters come first.
    std::sort(_opaqueItems.begin(), _opaqueItems.end(), [](const Item& a, const Item& b) {
        // Look and mesh lead the key because the loops below find their groups as adjacent runs.
        // False sorts before true, hence the negated shadow flag.
        return std::make_tuple(a.look, a.meshSerial, !a.castShadows, a.order) <
               std::make_tuple(b.look, b.meshSerial, !b.castShadows, b.order);
    });
    const size_t n = _opaqueItems.size();
    for (size_t look = 0; look < n;) {
        size_t lookEnd = look;
        while (lookEnd < n && _opaqueItems[look].look == _opaqueItems[lookEnd].look)
            ++lookEnd;
        // Holds pointers into _opaqueItems, which must not grow or be reordered until the batch is
        // built.
        _merging.clear();
        for (size_t run = look; run < lookEnd;) {
            size_t runEnd = run;
            while (runEnd < lookEnd && _opaqueItems[runEnd].mesh == _opaqueItems[run].mesh)
                ++runEnd;
            const int vertices = _opaqueItems[run].vertices;
            const int64_t total =
                static_cast<int64_t>(vertices) * static_cast<int64_t>(runEnd - run);
            // With 24 vertices a copy, 86 copies make 2064 and are instanced, while 85 make 2040
            // and are merged. A mesh above kMergeMaxVertices is instanced even for a single copy.
            if (vertices > kMergeMaxVertices || total >= kInstanceVertices) {
                AddInstanced(&_opaqueItems[run], runEnd - run, _opaque);
            } else {
                for (size_t i = run; i < runEnd; ++i)
                    _merging.push_back(&_opaqueItems[i]);
            }
            run = runEnd;
        }
        if (!_merging.empty()) {
            DrawBatch batch;
            // Any material of the look serves here, since colours and emission are baked into the
            // vertices.
            batch.material = _merging.front()->material;
            batch.receiveShadows = _merging.front()->receiveShadows;
            batch.first = static_cast<int>(_indexEnd);
            // _merging has casters first only within each mesh, so two passes are needed to bring
            // the casters of all meshes to the front. Two casters of 36 indices and one other
            // object of 36 give shadowCount 72 and count 108.
            for (bool casting : {true, false}) {
                for (const Item* item : _merging) {
                    if (item->castShadows == casting)
                        AppendMerged(*item);
                }
                if (casting)
                    batch.shadowCount = static_cast<int>(_indexEnd) - batch.first;
            }
            batch.count = static_cast<int>(_indexEnd) - batch.first;
            batch.objects = static_cast<int>(_merging.size());
            _opaque.push_back(batch);
        }
        look = lookEnd;
    }
}

void DrawList::BuildTransparent() {
    // Ties keep the renderers' order, so equally distant objects keep one order from frame to frame
    // (no flicker).
    std::sort(_transparentItems.begin(), _transparentItems.end(), [](const Item& a, const Item& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    // Only neighbours are merged: looks A, A, B, A give three batches, because joining the last A
    // to the first two would draw it before B. When _transparent is not empty an earlier item
    // exists, so reading item i - 1 stays in range.
    for (size_t i = 0; i < _transparentItems.size(); ++i) {
        const Item& item = _transparentItems[i];
        if (item.vertices > kMergeMaxVertices) {
            // Copies of a large mesh are not gathered into one draw, since that could take them
            // out of distance order.
            AddInstanced(&item, 1, _transparent);
            _transparent.back().shadowCount = 0;
            continue;
        }
        // The shadow pass draws opaque objects only.
        if (_transparent.empty() || !_transparent.back().merged() ||
            _transparentItems[i - 1].look != item.look) {
            DrawBatch batch;
            batch.material = item.material;
            batch.receiveShadows = item.receiveShadows;
            batch.first = static_cast<int>(_indexEnd);
            _transparent.push_back(batch);
        }
        AppendMerged(item);
        DrawBatch& batch = _transparent.back();
        // Opaque batches were finished earlier and instanced items add no indices, so a batch's
        // range stays contiguous while it grows.
        batch.count = static_cast<int>(_indexEnd) - batch.first;
        ++batch.objects;
    }
}

// The items must share mesh and look and have their casters first, or shadowCount would not
// describe a prefix.
void DrawList::AddInstanced(const Item* items, size_t count, std::vector<DrawBatch>& out) {
    DrawBatch batch;
    batch.mesh = items[0].mesh;
    batch.filter = items[0].filter;
    batch.material = items[0].material;
    batch.receiveShadows = items[0].receiveShadows;
    batch.first = static_cast<int>(_instances.size());
    batch.count = static_cast<int>(count);
    batch.objects = static_cast<int>(count);
    for (size_t i = 0; i < count; ++i) {
        const Item& item = items[i];
        _instances.push_back(
            {*item.matrix, InstanceColor(*item.material), item.material->emission});
        if (item.castShadows)
            ++batch.shadowCount;
    }
    out.push_back(batch);
}

namespace {
// Keeps one range that covers all rewrites, including untouched parts between them: {100, 200}
// widened by 500 to 600 becomes {100, 600}.
void Widen(std::pair<size_t, size_t>& range, size_t begin, size_t end) {
    if (range.first == range.second) {
        range = {begin, end};
    } else {
        range = {std::min(range.first, begin), std::max(range.second, end)};
    }
}
}  // namespace

void DrawList::AppendMerged(const Item& item) {
    const Mesh& mesh = *item.mesh;
    const Mat4& m = *item.matrix;
    const Color color = InstanceColor(*item.material);
    const Color emission = item.material->emission;
    const size_t n = mesh.positions.size();
    const size_t base = _vertexEnd, first = _indexEnd;
    // The ends advance even for an object that is then skipped, since it still occupies its place
    // in the stream.
    _vertexEnd += n;
    _indexEnd += mesh.indices.size();
    // An object that has not changed since the last frame, at the same place in the stream,
    // is there already: most of a race stands still.
    const Slot now{mesh.serial.value(), mesh.revision, m, color, emission, base, first};
    // The place is part of the comparison. If the object before grows from 24 to 30 vertices, this
    // one starts 6 later and is rewritten although it did not change itself. An edit to a mesh's
    // data is noticed only through its revision.
    if (_slot < _slots.size() && _slots[_slot] == now) {
        ++_slot;
        return;
    }
    if (_slot < _slots.size()) {
        _slots[_slot] = now;
    } else {
        _slots.push_back(now);
    }
    ++_slot;
    // Only grows here; the old contents further on may still match later objects, and Build cuts
    // the tail at the end.
    if (_vertices.size() < _vertexEnd)
        _vertices.resize(_vertexEnd);
    if (_indices.size() < _indexEnd)
        _indices.resize(_indexEnd);
    Widen(_dirtyVertices, base, _vertexEnd);
    Widen(_dirtyIndices, first, _indexEnd);

    float normal[9];
    NormalMatrix(m, normal);
    // An attribute array shorter than the positions is ignored as a whole, and defaults stand in:
    // normal up, uv zero, colour white.
    const bool normals = mesh.normals.size() >= n, uvs = mesh.uvs.size() >= n,
               colors = mesh.colors.size() >= n;
    // Taken after the resize, which may move the storage.
    MergedVertex* out = _vertices.data() + base;
    for (size_t i = 0; i < n; ++i) {
        MergedVertex& v = out[i];
        v.position = m.MultiplyPoint(mesh.positions[i]);
        const Vec3 local = normals ? mesh.normals[i] : Vec3::up();
        const Vec3 world{normal[0] * local.x + normal[1] * local.y + normal[2] * local.z,
                         normal[3] * local.x + normal[4] * local.y + normal[5] * local.z,
                         normal[6] * local.x + normal[7] * local.y + normal[8] * local.z};
        const float length = std::sqrt(world.sqrMagnitude());
        // A scale of zero can collapse the normal to nothing; up is used then instead of dividing
        // by zero.
        v.normal = length > 0.0f ? world * (1.0f / length) : Vec3::up();
        v.uv = uvs ? mesh.uvs[i] : Vec2();
        const Color vc = colors ? mesh.colors[i] : Color::white();
        v.color = Color(vc.r * color.r, vc.g * color.g, vc.b * color.b, vc.a * color.a);
        v.emission = emission;
    }
    uint32_t* indices = _indices.data() + first;
    // Indices count from the start of the whole stream, so one call can span many objects: with
    // base 24, a mesh's index 3 becomes 27.
    const uint32_t offset = static_cast<uint32_t>(base);
    for (size_t i = 0; i < mesh.indices.size(); ++i)
        indices[i] = offset + mesh.indices[i];
}
