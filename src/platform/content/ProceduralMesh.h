#pragma once
// Gives its object a mesh built from parameters and a colour material, so content needs no
// binary assets. When created it fills the object's MeshFilter and MeshRenderer (adding them if
// missing). Objects with the same parameters share one mesh and one material.

#include <memory>
#include <vector>

#include "platform/Fields.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class ProceduralMesh : public Component {
    TL_COMPONENT(ProceduralMesh)
    // Rails and Ribbon are track profiles extruded through `points`.
    enum class Shape { Box, Plane, Cylinder, Capsule, Sphere, Rails, Ribbon };

    // --- shape
    Shape shape = Shape::Box;
    Vec3 size = Vec3::one();  // Box; Plane uses x and z
    float radius = 0.5f;      // Cylinder, Capsule, Sphere
    float height = 2.0f;      // Cylinder, Capsule
    int segments = 24;
    std::vector<Vec3> points;  // Rails, Ribbon: the centre line, in local space
    float width = 1.0f;        // Rails (gauge), Ribbon

    // --- material
    Color color = Color::white();
    bool transparent = false;
    Color emission = Color::black();
    MaterialTexture texture = MaterialTexture::None;
    bool lit = true;

    TL_FIELDS(ProceduralMesh, t) {
        t.Field("shape", &ProceduralMesh::shape);
        t.Field("size", &ProceduralMesh::size).Size();
        t.Field("radius", &ProceduralMesh::radius).Range(0.001, 1000);
        t.Field("height", &ProceduralMesh::height).Range(0.001, 1000);
        t.Field("segments", &ProceduralMesh::segments).Range(3, 256);
        t.Field("points", &ProceduralMesh::points).MaxItems(4096).Position();
        t.Field("width", &ProceduralMesh::width).Range(0.001, 1000);
        t.Field("color", &ProceduralMesh::color);
        t.Field("transparent", &ProceduralMesh::transparent);
        t.Field("emission", &ProceduralMesh::emission);
        t.Field("texture", &ProceduralMesh::texture);
        t.Field("lit", &ProceduralMesh::lit);
    }
    // Track profiles need a centre line of two points or more.
    void CheckContent(FieldContext& context) const;

    // --- building (also for tools and tests)
    std::shared_ptr<const Mesh> BuildMesh() const;
    std::shared_ptr<Material> BuildMaterial() const;

protected:
    void OnCreated() override;
};

TL_ENUM_NAMES(ProceduralMesh::Shape, {ProceduralMesh::Shape::Box, "Box"},
              {ProceduralMesh::Shape::Plane, "Plane"},
              {ProceduralMesh::Shape::Cylinder, "Cylinder"},
              {ProceduralMesh::Shape::Capsule, "Capsule"},
              {ProceduralMesh::Shape::Sphere, "Sphere"}, {ProceduralMesh::Shape::Rails, "Rails"},
              {ProceduralMesh::Shape::Ribbon, "Ribbon"});
