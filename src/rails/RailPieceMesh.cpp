/*
 * Turns the component's parameters into a mesh of boxes and puts it in the object's MeshFilter.
 * OnCreated packs the parameters into a key; Cached returns a live mesh with an equal key or has
 * BuildMesh make one. The cache holds weak pointers, so it does not keep a mesh alive by itself.
 */
#include "rails/RailPieceMesh.h"

#include <tuple>
#include <vector>

namespace {
using Key = std::tuple<float, float, float, float, int, float, float, float, float>;

std::shared_ptr<const Mesh> Cached(const Key& key, const RailPieceMesh& piece) {
    // A handful of parameter sets exist in a game; the list is searched linearly.
    static std::vector<std::pair<Key, std::weak_ptr<const Mesh>>> cache;
    for (auto& [k, mesh] : cache) {
        if (k == key) {
            if (auto alive = mesh.lock())
                return alive;
        }
    }
    // Reached also when the matching entry has expired; the new mesh gets its own entry, which
    // later searches find by going on past the dead one.
    auto built = piece.BuildMesh();
    cache.emplace_back(key, built);
    return built;
}
}  // namespace

std::shared_ptr<const Mesh> RailPieceMesh::BuildMesh() const {
    auto mesh = std::make_shared<Mesh>();
    // Heights stack from the bottom and are centred on the pivot: with the defaults 0.06 + 0.1 =
    // 0.16, so the piece spans -0.08 to 0.08.
    const float sleeperTop = sleeperCount > 0 ? sleeperSize.y : 0.0f;
    const float total = sleeperTop + railHeight;
    const float bottom = -total * 0.5f;
    // Sleepers first, evenly spread along the piece.
    for (int i = 0; i < sleeperCount; ++i) {
        // A lone sleeper goes in the middle, which also avoids dividing by zero. With the
        // defaults, three sleepers sit at z -0.42, 0 and 0.42, their outer faces flush with the
        // ends at 0.5.
        const float t = sleeperCount == 1 ? 0.5f : static_cast<float>(i) / (sleeperCount - 1);
        const float z = (-0.5f + t) * (length - sleeperSize.z);
        Mesh sleeper = MeshBuilder::Box(sleeperSize);
        sleeper.SetColor(Color(sleeperShade, sleeperShade, sleeperShade, 1.0f));
        mesh->Append(sleeper, Mat4::TRS(Vec3(0, bottom + sleeperSize.y * 0.5f, z), Quat::identity(),
                                        Vec3::one()));
    }
    for (float side : {-0.5f, 0.5f}) {
        Mesh rail = MeshBuilder::Box(Vec3(railWidth, railHeight, length));
        rail.SetColor(Color::white());
        mesh->Append(rail, Mat4::TRS(Vec3(side * gauge, bottom + sleeperTop + railHeight * 0.5f, 0),
                                     Quat::identity(), Vec3::one()));
    }
    mesh->RecalculateBounds();
    return mesh;
}

void RailPieceMesh::OnCreated() {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (filter == nullptr)
        filter = &sceneObject().AddComponent<MeshFilter>();
    // Must hold every parameter BuildMesh reads, or pieces that differ would share a mesh.
    const Key key{length,        gauge,         railWidth,     railHeight,  sleeperCount,
                  sleeperSize.x, sleeperSize.y, sleeperSize.z, sleeperShade};
    filter->SetMesh(Cached(key, *this));
}
