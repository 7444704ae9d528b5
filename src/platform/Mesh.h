#pragma once
// CPU meshes, the procedural builders that make every mesh of the game, and MeshFilter, the
// component that gives a scene object its mesh. Backend-free: a renderer uploads what it finds in
// a MeshFilter and re-uploads when the filter's change count moves.
//
// Conventions: positions in the object's local space (X right, Y up, Z forward); one normal, one
// uv and (optionally) one colour per vertex; 32-bit triangle indices, three per triangle. A
// triangle (a, b, c) faces the side Cross(b - a, c - a) points to, which is the side its vertex
// normals point to: clockwise seen from the front in the game's left-handed axes, counter-
// clockwise once Z is flipped for a right-handed API. Builders put hard edges (split vertices)
// where the surface has a crease, so flat faces get flat normals.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/CreationSerial.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

// An axis-aligned box; empty (min > max) until something is added.
struct Bounds {
    Vec3 min{1, 1, 1};
    Vec3 max{-1, -1, -1};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return empty() ? Vec3::zero() : max - min; }
    void Encapsulate(Vec3 p);
    bool Contains(Vec3 p, float tolerance = 0.0f) const;
};

class Mesh {
public:
    // --- vertex data (parallel arrays; colours either empty or one per vertex)
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    // --- triangles
    std::vector<uint32_t> indices;
    // Of the positions; kept current by the builders, RecalculateBounds after editing by hand.
    Bounds bounds;
    // Grows each time the owner refills this mesh in place (PathMesh does); a renderer that
    // keeps uploads by mesh uploads again when it changes.
    uint64_t revision = 0;
    // Orders meshes in draw lists.
    CreationSerial serial;

    // --- queries
    int vertexCount() const { return static_cast<int>(positions.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    bool hasColors() const { return !colors.empty(); }
    // Array sizes agree and every index is in range; otherwise `why` says what is wrong.
    bool IsValid(std::string* why = nullptr) const;

    // --- editing
    void Clear();
    void Reserve(size_t vertices, size_t indexCount);
    // Adds one vertex and returns its index.
    uint32_t AddVertex(Vec3 position, Vec3 normal, Vec2 uv);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Two triangles (a, b, c) and (a, c, d).
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Appends another mesh moved by `transform` (normals rotated with it). Colours are kept if
    // either mesh has them (white where missing).
    void Append(const Mesh& other, const Mat4& transform = Mat4::identity());
    // Fills every vertex colour with one colour.
    void SetColor(Color color);
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted); for meshes edited by hand.
    void RecalculateNormals();
};

// One cross-section shape of an extrusion, in the plane of a path frame: x along the frame's
// right, y along its up. Each edge p[i] -> p[i+1] faces its right-hand side, (dy, -dx): a closed
// loop listed counter-clockwise (x right, y up) faces outward; closed loops listed clockwise are
// turned round. An open strip listed from +x to -x faces up.
struct ExtrusionShape {
    std::vector<Vec2> points;
    bool closed = true;
    // Close a closed loop at both ends of the extrusion (a fan; for convex loops).
    bool capEnds = true;

    TL_RECORD_FIELDS(ExtrusionShape, t) {
        t.Field("points", &ExtrusionShape::points).MaxItems(256).Position();
        t.Field("closed", &ExtrusionShape::closed);
        t.Field("capEnds", &ExtrusionShape::capEnds);
    }
};

// One ring of an extrusion: where the cross-section sits, and the v texture coordinate there.
struct ExtrusionFrame {
    Vec3 position;
    Vec3 right;
    Vec3 up;
    float v = 0.0f;
};

namespace MeshBuilder {
// --- solids, centred on the origin
Mesh Box(Vec3 size = Vec3::one());
// Lies in the XZ plane facing up (+Y); `segments` quads per side.
Mesh Plane(Vec2 size = Vec2(1, 1), int segmentsX = 1, int segmentsZ = 1);
// Along Y, with flat caps.
Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Along Y; `height` is the whole length, tips included (at least 2 × radius).
Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 12);

// --- extrusion
// Sweeps every shape through the frames (at least two). Sides get u along the shape's outline
// (0 to 1 per shape) and v from the frames.
Mesh Extrude(std::span<const ExtrusionShape> shapes, std::span<const ExtrusionFrame> frames);
void ExtrudeInto(Mesh& out, std::span<const ExtrusionShape> shapes,
                 std::span<const ExtrusionFrame> frames);

// --- cross-sections for tracks
// A flat band of this width, facing up.
std::vector<ExtrusionShape> RibbonProfile(float width);
// Two rails of `railWidth` x `railHeight`, `gauge` apart centre to centre, standing on y = 0.
std::vector<ExtrusionShape> RailsProfile(float gauge = 1.0f, float railWidth = 0.12f,
                                         float railHeight = 0.12f);
}  // namespace MeshBuilder

// Holds the mesh of its scene object. The mesh is shared and never changed in place: a new mesh
// replaces it, and changeCount tells a renderer to upload again.
class MeshFilter : public Component {
    TL_COMPONENT(MeshFilter)

    // --- mesh
    const std::shared_ptr<const Mesh>& mesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    // Grows by one with every SetMesh (including setting null).
    uint64_t changeCount() const { return _changeCount; }

private:
    std::shared_ptr<const Mesh> _mesh;
    uint64_t _changeCount = 0;
};
