#include "platform/render/DrawList.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "platform/Mesh.h"
#include "platform/Rendering.h"

DrawList::DrawList() {
    _opaqueItems.reserve(2048);
    _transparentItems.reserve(256);
    _opaque.reserve(256);
    _transparent.reserve(256);
    _matrices.reserve(2048);
}

bool DrawList::SameBatch(const Item& a, const Item& b) {
    return a.mesh == b.mesh && a.material == b.material && a.castShadows == b.castShadows &&
           a.receiveShadows == b.receiveShadows;
}

void DrawList::Build(const std::vector<MeshRenderer*>& renderers, Vec3 cameraPosition) {
    _opaqueItems.clear();
    _transparentItems.clear();
    _opaque.clear();
    _transparent.clear();
    _matrices.clear();

    int order = 0;
    for (const MeshRenderer* r : renderers) {
        const Material* material = r->sharedMaterial().get();
        if (material == nullptr)
            continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (filter == nullptr || !filter->mesh() || filter->mesh()->indices.empty())
            continue;
        const SceneObject& o = r->sceneObject();
        const Mat4& matrix = o.localToWorldMatrix();
        Item item{filter->mesh().get(), filter,           material, &matrix, 0.0f, order++,
                  r->castShadows,       r->receiveShadows};
        if (material->transparent && material->color.a < 1.0f - 1e-4f) {
            // Sorting by the object's origin is enough for tracks and markers; an object that
            // pierces another transparent one may blend in the wrong order.
            const Vec3 d = matrix.GetPosition() - cameraPosition;
            item.distance = d.sqrMagnitude();
            _transparentItems.push_back(item);
        } else {
            _opaqueItems.push_back(item);
        }
    }

    // By creation, not by address: the order, and with it the picture where faces touch, is then
    // the same in every run.
    auto key = [](const Item& i) {
        return std::make_tuple(i.material->serial.value(), i.mesh->serial.value(), i.castShadows,
                               i.receiveShadows, i.order);
    };
    std::sort(_opaqueItems.begin(), _opaqueItems.end(),
              [&](const Item& a, const Item& b) { return key(a) < key(b); });
    // Ties keep the renderers' order, so equally distant objects keep one order from frame to frame
    // (no flicker).
    std::sort(_transparentItems.begin(), _transparentItems.end(), [](const Item& a, const Item& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    Emit(_opaqueItems, _opaque);
    Emit(_transparentItems, _transparent);
}

void DrawList::Emit(const std::vector<Item>& items, std::vector<DrawBatch>& out) {
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (i == 0 || !SameBatch(items[i - 1], item)) {
            out.push_back({item.mesh, item.filter, item.material,
                           static_cast<int>(_matrices.size()), 0, item.castShadows,
                           item.receiveShadows});
        }
        _matrices.push_back(*item.matrix);
        ++out.back().instanceCount;
    }
}
