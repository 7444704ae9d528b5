/*
 * Builds indexed triangle meshes, and checks, joins and recolours them. Positions, normals and uvs
 * run in parallel with one entry per vertex, colors is either empty or equally long, and indices
 * hold triples pointing into them. The builders add vertices with their normals first, then pass
 * corners to the facing helpers, which wind each triangle to agree with those normals, so corner
 * order need not be worked out for each shape. AddVertex keeps the bounds up to date, but code
 * that edits positions directly must call RecalculateBounds.
 */
#include "platform/Mesh.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

// --- Bounds

void Bounds::Encapsulate(Vec3 p) {
    if (empty()) {
        // An empty box has no corners worth keeping, so the first point becomes both, giving a box
        // of zero size.
        min = max = p;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

bool Bounds::Contains(Vec3 p, float tolerance) const {
    // The faces count as inside and tolerance moves each of them outward. An empty box contains
    // nothing, however large the tolerance.
    return !empty() && p.x >= min.x - tolerance && p.y >= min.y - tolerance &&
           p.z >= min.z - tolerance && p.x <= max.x + tolerance && p.y <= max.y + tolerance &&
           p.z <= max.z + tolerance;
}

// --- Mesh

bool Mesh::IsValid(std::string* why) const {
    auto fail = [why](std::string text) {
        // `why` is optional and is written only on failure, so after success it still holds
        // whatever it held before.
        if (why)
            *why = std::move(text);
        return false;
    };
    // Array sizes are compared before contents, and the first failure ends the check. A mesh with
    // no vertices and no indices passes.
    const size_t n = positions.size();
    if (normals.size() != n)
        return fail(fmt::format("{} normals for {} vertices", normals.size(), n));
    if (uvs.size() != n)
        return fail(fmt::format("{} uvs for {} vertices", uvs.size(), n));
    if (!colors.empty() && colors.size() != n) {
        return fail(fmt::format("{} colours for {} vertices", colors.size(), n));
    }
    if (indices.size() % 3 != 0) {
        return fail(fmt::format("{} indices is not a whole number of triangles", indices.size()));
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= n) {
            return fail(
                fmt::format("index {} at {} is out of range ({} vertices)", indices[i], i, n));
        }
    }
    return true;
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    // Without this reset, vertices added later would only extend the old box.
    bounds = Bounds{};
}

// Both arguments are totals, not amounts to add. Colours are not reserved, since many meshes have
// none.
void Mesh::Reserve(size_t vertices, size_t indexCount) {
    positions.reserve(vertices);
    normals.reserve(vertices);
    uvs.reserve(vertices);
    indices.reserve(indexCount);
}

uint32_t Mesh::AddVertex(Vec3 position, Vec3 normal, Vec2 uv) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    // A mesh that already has colours must keep one per vertex, so the new vertex gets white; an
    // uncoloured mesh stays uncoloured.
    if (!colors.empty())
        colors.push_back(Color::white());
    bounds.Encapsulate(position);
    return static_cast<uint32_t>(positions.size() - 1);
}

// Indices are stored unchecked; IsValid is what finds any out of range.
void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// The corners must follow the outline, because the quad is split along a-c: (0, 1, 2, 3) gives
// triangles 0, 1, 2 and 0, 2, 3.
void Mesh::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

// `other` must be a different mesh, as it is read while this one grows, and `transform` must be
// invertible for the normals.
void Mesh::Append(const Mesh& other, const Mat4& transform) {
    // Taken before any vertex is added, because the copied indices are shifted by it: with 10
    // vertices here, index 2 of `other` becomes 12.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    // Decided once, before the loop. If this mesh has no vertices yet, the assign below leaves
    // colors empty, so its emptiness could not tell the loop whether to add colours.
    const bool withColors = hasColors() || other.hasColors();
    if (withColors && colors.empty())
        colors.assign(positions.size(), Color::white());
    // Normals go through the inverse transpose so that scaled meshes keep them perpendicular.
    const Mat4 inv = transform.inverse();
    for (int i = 0; i < other.vertexCount(); ++i) {
        const Vec3 p = transform.MultiplyPoint(other.positions[i]);
        const Vec3 n = other.normals[i];
        // Each component is the dot product of n with a column of the inverse, which applies the
        // transpose without building it. A scale of (2, 1, 1) turns (1, 1, 0) into (0.5, 1, 0)
        // before normalising.
        const Vec3 tn{inv.m[0] * n.x + inv.m[1] * n.y + inv.m[2] * n.z,
                      inv.m[4] * n.x + inv.m[5] * n.y + inv.m[6] * n.z,
                      inv.m[8] * n.x + inv.m[9] * n.y + inv.m[10] * n.z};
        positions.push_back(p);
        normals.push_back(tn.normalized());
        uvs.push_back(other.uvs[i]);
        if (withColors)
            colors.push_back(other.hasColors() ? other.colors[i] : Color::white());
        bounds.Encapsulate(p);
    }
    for (uint32_t index : other.indices)
        indices.push_back(base + index);
}

void Mesh::SetColor(Color color) {
    // Covers the vertices present now; ones added later become white. With no vertices, colors
    // stays empty.
    colors.assign(positions.size(), color);
}

void Mesh::RecalculateBounds() {
    bounds = Bounds{};
    for (Vec3 p : positions)
        bounds.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
    // The normals are used as running sums below, so they must start at zero.
    normals.assign(positions.size(), Vec3::zero());
    // Written as t + 2 so that an incomplete last triple is ignored and an empty list does not
    // underflow.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 a = positions[indices[t]];
        const Vec3 b = positions[indices[t + 1]];
        const Vec3 c = positions[indices[t + 2]];
        // Unnormalised: the cross product's length weights by area.
        const Vec3 n = Vec3::Cross(b - a, c - a);
        // A vertex shared by several triangles collects all their normals and so shades smoothly;
        // duplicated vertices keep a hard edge.
        for (int k = 0; k < 3; ++k)
            normals[indices[t + k]] += n;
    }
    // A vertex used by no triangle, or whose triangles cancel out, ends with a zero normal.
    for (Vec3& n : normals)
        n = n.normalized();
}

// --- builders

namespace {

// Adds (a, b, c) wound to face `facing`; drops triangles with no area (the poles of a sphere).
void AddTriangleFacing(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 facing) {
    const Vec3 pa = mesh.positions[a];
    const Vec3 ab = mesh.positions[b] - pa;
    const Vec3 ac = mesh.positions[c] - pa;
    const Vec3 cross = Vec3::Cross(ab, ac);
    // The squared cross product equals both squared edge lengths times the squared sine of the
    // angle between them, so the test depends on shape and not on size. With <= it also catches
    // edges of zero length.
    if (cross.sqrMagnitude() <= 1e-10f * ab.sqrMagnitude() * ac.sqrMagnitude())
        return;
    // Swapping two corners reverses the cross product. The front of a triangle is the side where
    // Cross(b - a, c - a) points.
    if (Vec3::Dot(cross, facing) < 0.0f)
        std::swap(b, c);
    mesh.AddTriangle(a, b, c);
}

// A quad (a, b, c, d) around its outline, facing the average of its vertex normals.
void AddQuadFacing(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The sum is enough, as only its direction is used.
    const Vec3 facing = mesh.normals[a] + mesh.normals[b] + mesh.normals[c] + mesh.normals[d];
    // The halves are tested separately: at a sphere's pole two corners coincide, so one half is
    // dropped and the other kept.
    AddTriangleFacing(mesh, a, b, c, facing);
    AddTriangleFacing(mesh, a, c, d, facing);
}

int AtLeast(int value, int least) {
    return value < least ? least : value;
}

// Rows of rings around Y sharing one vertex grid; row r has radius radii[r] at height heights[r]
// and normals from normalsXZ / normalsY. Used by the cylinder side, the sphere and the capsule.
struct Ring {
    float radius;
    float y;
    // The outward and vertical parts of the normal; AddLathe normalises the result, so they need
    // not form a unit vector.
    float normalRadial;
    float normalY;
    float v;
};

void AddLathe(Mesh& mesh, std::span<const Ring> rings, int segments) {
    const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
    // With 4 segments there are 5 columns. Column 4 repeats the position of column 0 but has u =
    // 1; sharing one vertex would run the texture backwards across the last strip.
    const int columns = segments + 1;  // the seam is split so u runs 0..1
    for (const Ring& ring : rings) {
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float angle = u * 2.0f * MathF::PI;
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            const Vec3 normal = Vec3(c * ring.normalRadial, ring.normalY, sn * ring.normalRadial);
            mesh.AddVertex({c * ring.radius, ring.y, sn * ring.radius}, normal.normalized(),
                           {u, ring.v});
        }
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // Rows are stored one after another, so the vertex below is one row length further on.
            // With 4 segments, r = 1 and s = 2 give a = base + 7, b = base + 8, d = base + 12 and
            // c = base + 13.
            const uint32_t a = base + static_cast<uint32_t>(r * columns + s);
            const uint32_t b = a + 1;
            const uint32_t d = a + static_cast<uint32_t>(columns);
            const uint32_t c = d + 1;
            AddQuadFacing(mesh, a, b, c, d);
        }
    }
}

// A flat disc at height y facing up or down.
void AddDisc(Mesh& mesh, float radius, float y, bool up, int segments) {
    const Vec3 normal = up ? Vec3::up() : Vec3::down();
    // The disc has its own rim vertices instead of sharing those of a side wall, so its flat
    // normal leaves a sharp edge.
    const uint32_t center = mesh.AddVertex({0, y, 0}, normal, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    for (int s = 0; s < segments; ++s) {
        const float angle = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * MathF::PI;
        const float c = std::cos(angle);
        const float sn = std::sin(angle);
        mesh.AddVertex({c * radius, y, sn * radius}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = first + static_cast<uint32_t>(s);
        // The modulo joins the last triangle to the first rim vertex. No split seam is needed,
        // because the texture is laid flat across the disc.
        const uint32_t b = first + static_cast<uint32_t>((s + 1) % segments);
        AddTriangleFacing(mesh, center, a, b, normal);
    }
}

}  // namespace

namespace MeshBuilder {

Mesh Box(Vec3 size) {
    Mesh mesh;
    // Six faces with 4 vertices and 2 triangles each. Corners are not shared between faces, since
    // each face needs its own normal.
    mesh.Reserve(24, 36);
    const Vec3 h = size * 0.5f;
    struct Face {
        Vec3 normal;
        Vec3 du;
        Vec3 dv;
    };
    // du and dv are half-edges along the face's u and v directions, so a corner is the face centre
    // plus or minus each.
    const Face faces[] = {
        {Vec3::right(), {0, 0, h.z}, {0, h.y, 0}},    {Vec3::left(), {0, 0, -h.z}, {0, h.y, 0}},
        {Vec3::up(), {h.x, 0, 0}, {0, 0, h.z}},       {Vec3::down(), {h.x, 0, 0}, {0, 0, -h.z}},
        {Vec3::forward(), {-h.x, 0, 0}, {0, h.y, 0}}, {Vec3::back(), {h.x, 0, 0}, {0, h.y, 0}},
    };
    for (const Face& f : faces) {
        // Scaling the normal by the half size gives the face centre: right with h = (1, 2, 3)
        // gives (1, 0, 0).
        const Vec3 c = Vec3::Scale(f.normal, h);
        const uint32_t a = mesh.AddVertex(c - f.du - f.dv, f.normal, {0, 0});
        const uint32_t b = mesh.AddVertex(c + f.du - f.dv, f.normal, {1, 0});
        const uint32_t cc = mesh.AddVertex(c + f.du + f.dv, f.normal, {1, 1});
        const uint32_t d = mesh.AddVertex(c - f.du + f.dv, f.normal, {0, 1});
        AddQuadFacing(mesh, a, b, cc, d);
    }
    return mesh;
}

Mesh Plane(Vec2 size, int segmentsX, int segmentsZ) {
    // At least one segment each way, which also keeps the u and v divisions away from zero.
    segmentsX = AtLeast(segmentsX, 1);
    segmentsZ = AtLeast(segmentsZ, 1);
    Mesh mesh;
    const int columns = segmentsX + 1;
    mesh.Reserve(static_cast<size_t>(columns * (segmentsZ + 1)),
                 static_cast<size_t>(segmentsX * segmentsZ * 6));
    for (int z = 0; z <= segmentsZ; ++z) {
        for (int x = 0; x <= segmentsX; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(segmentsX);
            const float v = static_cast<float>(z) / static_cast<float>(segmentsZ);
            // The plane is centred on the origin, and size.y runs along Z.
            mesh.AddVertex({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vec3::up(), {u, v});
        }
    }
    for (int z = 0; z < segmentsZ; ++z) {
        for (int x = 0; x < segmentsX; ++x) {
            const uint32_t a = static_cast<uint32_t>(z * columns + x);
            const uint32_t d = a + static_cast<uint32_t>(columns);
            AddQuadFacing(mesh, a, a + 1, d + 1, d);
        }
    }
    return mesh;
}

Mesh Cylinder(float radius, float height, int segments) {
    // Three sides are the fewest that enclose a volume.
    segments = AtLeast(segments, 3);
    Mesh mesh;
    const float h = height * 0.5f;
    // The wall's normals are horizontal, so normalRadial is 1 and normalY is 0; v runs from 0 at
    // the bottom to 1 at the top.
    const Ring rings[] = {{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}};
    AddLathe(mesh, rings, segments);
    AddDisc(mesh, radius, h, true, segments);
    AddDisc(mesh, radius, -h, false, segments);
    return mesh;
}

Mesh Sphere(float radius, int segments, int rings) {
    segments = AtLeast(segments, 3);
    // Two rings give the poles and an equator; with one, both rows would be poles and no surface
    // would remain.
    rings = AtLeast(rings, 2);
    std::vector<Ring> rows;
    rows.reserve(static_cast<size_t>(rings + 1));
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float phi = t * MathF::PI;
        // Exact zero radius at the poles, so their triangles collapse and are dropped.
        const float s = (r == 0 || r == rings) ? 0.0f : std::sin(phi);
        const float c = std::cos(phi);
        // On a sphere the direction from the centre is also the normal, so s and c serve both.
        // Rows run from the top pole to the bottom, with v falling from 1 to 0.
        rows.push_back({radius * s, radius * c, s, c, 1.0f - t});
    }
    Mesh mesh;
    AddLathe(mesh, rows, segments);
    return mesh;
}

Mesh Capsule(float radius, float height, int segments, int rings) {
    segments = AtLeast(segments, 3);
    // The rings are divided between the caps, with an odd one dropped: 5 gives 2 for each.
    const int half = AtLeast(rings / 2, 1);
    // height includes the caps. Radius 1 and height 4 give body = 1, so the top pole is at y = 2.
    // A height below twice the radius leaves no body, and the shape becomes a sphere.
    const float body = std::max(0.0f, height - 2.0f * radius) * 0.5f;
    const float total = 2.0f * (body + radius);
    std::vector<Ring> rows;
    rows.reserve(static_cast<size_t>(2 * (half + 1)));
    // Top cap down to its equator, then the bottom cap from its equator; the band between the two
    // equators is the cylindrical body.
    for (int side = 0; side < 2; ++side) {
        for (int r = 0; r <= half; ++r) {
            // phi runs from 0 to 90 degrees on the top cap and from 90 to 180 on the bottom one.
            // The equator appears in both; without a body the two rows coincide and their band is
            // dropped as having no area.
            const float phi =
                (static_cast<float>(side) + static_cast<float>(r) / half) * MathF::PI * 0.5f;
            const bool pole = (side == 0 && r == 0) || (side == 1 && r == half);
            const float s = pole ? 0.0f : std::sin(phi);
            const float c = std::cos(phi);
            const float y = radius * c + (side == 0 ? body : -body);
            // v follows height instead of row number, so the texture is not squeezed into the
            // caps; the middle value avoids dividing by a zero height.
            rows.push_back({radius * s, y, s, c, total > 0 ? y / total + 0.5f : 0.5f});
        }
    }
    Mesh mesh;
    AddLathe(mesh, rows, segments);
    return mesh;
}

void ExtrudeInto(Mesh& out, std::span<const ExtrusionShape> shapes,
                 std::span<const ExtrusionFrame> frames) {
    // A sweep needs two frames; with fewer, `out` is left as it was.
    if (frames.size() < 2)
        return;
    // Both cap directions point away from the sweep, so this one runs from the second frame back
    // to the first.
    const Vec3 startForward = (frames[0].position - frames[1].position).normalized();
    const Vec3 endForward =
        (frames.back().position - frames[frames.size() - 2].position).normalized();
    for (const ExtrusionShape& shape : shapes) {
        const size_t n = shape.points.size();
        if (n < 2)
            continue;
        // A closed loop has one more edge, from the last point back to the first: 4 points give 4
        // edges, or 3 when open.
        const size_t edges = shape.closed ? n : n - 1;
        // Which way a closed loop runs decides which side of each edge is outside.
        float area2 = 0.0f;
        if (shape.closed) {
            for (size_t i = 0; i < n; ++i) {
                const Vec2 a = shape.points[i];
                const Vec2 b = shape.points[(i + 1) % n];
                // Sums to twice the signed area, positive for a counterclockwise loop. The square
                // (0,0), (1,0), (1,1), (0,1) gives 2.
                area2 += a.x * b.y - b.x * a.y;
            }
        }
        const float side = area2 < 0.0f ? -1.0f : 1.0f;
        float perimeter = 0.0f;
        for (size_t e = 0; e < edges; ++e) {
            perimeter += (shape.points[(e + 1) % n] - shape.points[e]).magnitude();
        }
        // Reserve takes totals, so what `out` already holds is included.
        out.Reserve(out.positions.size() + edges * 2 * frames.size(),
                    out.indices.size() + edges * 6 * (frames.size() - 1));
        float u0 = 0.0f;
        for (size_t e = 0; e < edges; ++e) {
            const Vec2 p0 = shape.points[e];
            const Vec2 p1 = shape.points[(e + 1) % n];
            const Vec2 d = p1 - p0;
            // Turns the edge a quarter clockwise, which is outward on a counterclockwise loop: the
            // bottom edge (1, 0) gives (0, -1). For clockwise loops `side` flips it; for open
            // profiles it is 1, so point order alone decides the visible side.
            const Vec2 n2 = Vec2(d.y, -d.x).normalized() * side;
            // u advances by each edge's share of the perimeter, so texture density stays even
            // around the profile.
            const float u1 = perimeter > 0.0f ? u0 + d.magnitude() / perimeter : u0;
            // Each edge gets its own two vertices per frame, so neighbouring edges do not share
            // normals and profile corners stay sharp.
            const uint32_t first = static_cast<uint32_t>(out.positions.size());
            for (const ExtrusionFrame& f : frames) {
                const Vec3 normal = (f.right * n2.x + f.up * n2.y).normalized();
                out.AddVertex(f.position + f.right * p0.x + f.up * p0.y, normal, {u0, f.v});
                out.AddVertex(f.position + f.right * p1.x + f.up * p1.y, normal, {u1, f.v});
            }
            for (size_t k = 0; k + 1 < frames.size(); ++k) {
                // Vertices come in pairs per frame, so a + 2 and a + 3 are the same two points one
                // frame later. The order a, a + 1, a + 3, a + 2 follows the outline.
                const uint32_t a = first + static_cast<uint32_t>(2 * k);
                AddQuadFacing(out, a, a + 1, a + 3, a + 2);
            }
            u0 = u1;
        }
        // Only a closed profile of three or more points encloses an area to cap.
        if (!shape.closed || !shape.capEnds || n < 3)
            continue;
        // Fans around the loop's centre at both ends.
        Vec2 centre;
        for (Vec2 p : shape.points)
            centre += p;
        // This is the average of the points. A fan from it suits profiles whose edges can all be
        // seen from there, such as convex ones.
        centre = centre / static_cast<float>(n);
        for (int end = 0; end < 2; ++end) {
            const ExtrusionFrame& f = end == 0 ? frames.front() : frames.back();
            const Vec3 normal = end == 0 ? startForward : endForward;
            const uint32_t c = out.AddVertex(f.position + f.right * centre.x + f.up * centre.y,
                                             normal, {0.5f, 0.5f});
            const uint32_t ring = static_cast<uint32_t>(out.positions.size());
            for (Vec2 p : shape.points) {
                // Cap vertices are separate from the walls so that they can carry the cap's
                // normal. Their uvs use profile units, with the centre at 0.5.
                out.AddVertex(f.position + f.right * p.x + f.up * p.y, normal,
                              {0.5f + p.x - centre.x, 0.5f + p.y - centre.y});
            }
            for (size_t i = 0; i < n; ++i) {
                AddTriangleFacing(out, c, ring + static_cast<uint32_t>(i),
                                  ring + static_cast<uint32_t>((i + 1) % n), normal);
            }
        }
    }
}

Mesh Extrude(std::span<const ExtrusionShape> shapes, std::span<const ExtrusionFrame> frames) {
    Mesh mesh;
    ExtrudeInto(mesh, shapes, frames);
    return mesh;
}

std::vector<ExtrusionShape> RibbonProfile(float width) {
    const float h = width * 0.5f;
    // Listed from right to left so that the edge's normal comes out along the frame's up; the
    // reverse order would face down.
    return {ExtrusionShape{{{h, 0}, {-h, 0}}, false, false}};
}

std::vector<ExtrusionShape> RailsProfile(float gauge, float railWidth, float railHeight) {
    std::vector<ExtrusionShape> shapes;
    const float hw = railWidth * 0.5f;
    // gauge is measured between rail centres: a gauge of 2 with a width of 0.2 puts the left rail
    // from -1.1 to -0.9. The base of each rail is at y = 0.
    for (float cx : {-gauge * 0.5f, gauge * 0.5f}) {
        shapes.push_back(ExtrusionShape{
            {{cx - hw, 0}, {cx + hw, 0}, {cx + hw, railHeight}, {cx - hw, railHeight}},
            true,
            true});
    }
    return shapes;
}

}  // namespace MeshBuilder

// --- MeshFilter

void MeshFilter::SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    // Counts calls, even when the same mesh is set again, so a holder of an earlier count can tell
    // that SetMesh has run since.
    ++_changeCount;
}
