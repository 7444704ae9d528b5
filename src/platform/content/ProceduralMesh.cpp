/*
 * Turns a component's shape and material fields into a mesh and a material, and hands both to the
 * object's filter and renderer when the component is created. Each builder joins the text of the
 * fields it depends on into a key and looks that up in a static cache of weak pointers. A result
 * is therefore shared while something still holds it, and built again once the last holder lets
 * go.
 */
#include "platform/content/ProceduralMesh.h"

#include <map>
#include <string>

void ProceduralMesh::CheckContent(FieldContext& context) const {
    if ((shape == Shape::Rails || shape == Shape::Ribbon) && points.size() < 2) {
        FieldContext::Scope scope(context, "points");
        context.Error("a track profile needs at least two points");
    }
}

std::shared_ptr<const Mesh> ProceduralMesh::BuildMesh() const {
    // Keyed by the shape fields' text, so identical objects (pooled rails) share one mesh.
    static std::map<std::string, std::weak_ptr<const Mesh>> cache;
    const auto& table = FieldsOf<ProceduralMesh>();
    std::string key;
    // A field that changes the mesh must be named here, or two objects that differ only in that
    // field would share one mesh. All the names go into the key for every shape, so two equal
    // boxes with different radii still get separate meshes.
    for (const char* name : {"shape", "size", "radius", "height", "segments", "points", "width"}) {
        key += table.Find(name)->dump(this) + "|";
    }
    if (auto cached = cache[key].lock())
        return cached;

    Mesh mesh;
    switch (shape) {
        case Shape::Box:
            mesh = MeshBuilder::Box(size);
            break;
        case Shape::Plane:
            mesh = MeshBuilder::Plane({size.x, size.z});
            break;
        case Shape::Cylinder:
            mesh = MeshBuilder::Cylinder(radius, height, segments);
            break;
        case Shape::Capsule:
            // The height is raised to the diameter when it is smaller: radius 0.5 with height 0.6
            // builds with 1.0.
            mesh = MeshBuilder::Capsule(radius, std::max(height, 2 * radius), segments);
            break;
        case Shape::Sphere:
            // The last argument is half the segments but at least 3: 24 gives 12, while 5 gives 2
            // and is raised to 3.
            mesh = MeshBuilder::Sphere(radius, segments, std::max(3, segments / 2));
            break;
        case Shape::Rails:
        case Shape::Ribbon: {
            if (points.size() < 2)
                break;
            std::vector<ExtrusionFrame> frames;
            float v = 0.0f;
            for (size_t i = 0; i < points.size(); ++i) {
                // The direction at a point runs from its previous to its next neighbour, which
                // spreads a bend over both sides. The indices are clamped, so an end point uses
                // its single segment.
                const Vec3 ahead = points[std::min(i + 1, points.size() - 1)];
                const Vec3 behind = points[i == 0 ? 0 : i - 1];
                Vec3 forward = (ahead - behind).normalized();
                if (forward.sqrMagnitude() == 0.0f)
                    forward = Vec3::forward();
                // A vertical direction is parallel to up, which makes this cross product zero; the
                // fixed right axis then takes its place.
                Vec3 right = Vec3::Cross(Vec3::up(), forward).normalized();
                if (right.sqrMagnitude() == 0.0f)
                    right = Vec3::right();
                // The distance adds up along the line: points at 0, 3 and 7 on one axis get 0, 3
                // and 7.
                if (i > 0)
                    v += Vec3::Distance(points[i], points[i - 1]);
                frames.push_back({points[i], right, Vec3::Cross(forward, right), v});
            }
            const auto profile = shape == Shape::Rails ? MeshBuilder::RailsProfile(width)
                                                       : MeshBuilder::RibbonProfile(width);
            mesh = MeshBuilder::Extrude(profile, frames);
            break;
        }
    }
    auto built = std::make_shared<const Mesh>(std::move(mesh));
    cache[key] = built;
    return built;
}

std::shared_ptr<Material> ProceduralMesh::BuildMaterial() const {
    static std::map<std::string, std::weak_ptr<Material>> cache;
    const auto& table = FieldsOf<ProceduralMesh>();
    std::string key;
    for (const char* name : {"color", "transparent", "emission", "texture", "lit"}) {
        key += table.Find(name)->dump(this) + "|";
    }
    if (auto cached = cache[key].lock())
        return cached;
    // The object's name is not part of the key, so a shared material keeps the name of the object
    // that built it first.
    auto material = Material::Create(sceneObject().name(), color, transparent);
    material->emission = emission;
    material->mainTexture = texture;
    material->lit = lit;
    cache[key] = material;
    return material;
}

void ProceduralMesh::OnCreated() {
    SceneObject& o = sceneObject();
    MeshFilter* filter = o.GetComponent<MeshFilter>();
    if (filter == nullptr)
        filter = &o.AddComponent<MeshFilter>();
    filter->SetMesh(BuildMesh());
    MeshRenderer* renderer = o.GetComponent<MeshRenderer>();
    if (renderer == nullptr)
        renderer = &o.AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(BuildMaterial());
}
