/*
 * Builds a level's surroundings once, from a theme's palette and the scene's ground object: a sky
 * dome, a surface mesh of tiles, cliff, land and hills, and a second mesh of scenery. Build reads
 * the ground's world box and the rail grids first, then hands them to the Add functions, which
 * append flat coloured triangles to the mesh they are given. Layout comes from two sources: a
 * Scatter, whose results depend on the order of draws, and Hash, which depends only on grid index
 * and seed. Afterwards the one job per frame is to keep the dome on the camera.
 */
#include "world/LevelWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/Team.h"
#include "game/TeamPaint.h"
#include "platform/Rendering.h"
#include "rails/RailSpawner.h"
#include "rails/RailSpawnerSpawner.h"

namespace {

constexpr float kPi = 3.14159265f;
// Bounds on what one mesh may hold, whatever size a ground has: tiles along one side, land
// cells along one side.
constexpr int kMostTilesPerSide = 160;
constexpr int kMostLandCellsPerSide = 64;

// A small generator of our own (xorshift), so the world's layout does not draw from the engine's.
class Scatter {
public:
    // Zero is the one state xorshift can't leave: every later draw would be zero too, so a seed
    // that mixes to it starts from 1.
    explicit Scatter(uint32_t seed) : _state(seed * 2654435761u + 0x9E3779B9u) {
        if (_state == 0)
            _state = 1;
    }
    // Only the top 24 bits are used, which a float holds exactly, so the result stays below 1.
    // MineProp counts on that when it turns a draw into a kind from 0 to 3.
    float Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }

private:
    uint32_t _state;
};

// A value in [0, 1) fixed by a grid point, so neighbouring cells agree on shared corners.
// A count from a length, kept in [lo, hi] before it becomes a whole number (a huge or broken
// ground must not overflow it).
int CountOf(float value, int lo, int hi) {
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // ends up at `lo`. Infinity is caught by the next test, before the cast.
    if (!(value >= static_cast<float>(lo)))
        return lo;
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(value);
}

// A colour made lighter or darker, opaque.
Color Shade(Color c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, 1.0f);
}

// Keeps no state, so the same point gives the same value whoever asks and in whatever order. The
// casts to unsigned make the multiplications wrap instead of overflowing.
float Hash(int x, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^
                 seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

// Adds a vertex with its colour (AddVertex gives a mesh that has colours a white one).
void ColouredVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv, Color color) {
    // The first vertex of an empty mesh gets its colour pushed; from then on the mesh has colours
    // and the white entry just added is overwritten. Either way colours and positions stay the
    // same length.
    m.AddVertex(p, n, uv);
    if (m.colors.size() == m.positions.size())
        m.colors.back() = color;
    else
        m.colors.push_back(color);
}

// One flat triangle facing the side of `outward` (its own normal for every corner).
void Tri(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 outward) {
    // The cross product shows which way the corners wind; if it points away from `outward`,
    // swapping two corners turns the face round. For a = (0,0,0), b = (1,0,0), c = (0,0,1) and
    // outward up, the product is (0,-1,0), so b and c swap and the normal becomes (0,1,0).
    Vec3 n = Vec3::Cross(b - a, c - a);
    if (Vec3::Dot(n, outward) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    n = n.normalized();
    for (Vec3 p : {a, b, c})
        ColouredVertex(m, p, n, Vec2(p.x, p.z), color);
    // Corners are not shared between triangles, since each carries its own face's normal and
    // colour. The three just added are therefore the last three in the mesh.
    const uint32_t first = static_cast<uint32_t>(m.positions.size()) - 3;
    m.AddTriangle(first, first + 1, first + 2);
}

// The corners must go round the edge in order, in either direction: the split runs from a to c,
// and Tri sorts out the winding.
void Quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 outward) {
    Tri(m, a, b, c, color, outward);
    Tri(m, a, c, d, color, outward);
}

void Block(Mesh& m, Vec3 centre, Vec3 size, float yawDegrees, Color color) {
    Mesh box = MeshBuilder::Box(size);
    box.SetColor(color);
    m.Append(box, Mat4::TRS(centre, Quat::Euler(Vec3(0, yawDegrees, 0)), Vec3::one()));
}

// Takes the foot of the post, where Block takes the centre of the box, hence the lift by half the
// height.
void Post(Mesh& m, Vec3 base, float radius, float height, int sides, Color color) {
    Mesh post = MeshBuilder::Cylinder(radius, height, sides);
    post.SetColor(color);
    m.Append(post, Mat4::TRS(base + Vec3(0, height * 0.5f, 0), Quat::identity(), Vec3::one()));
}

// A cone of `sides` flat faces whose apex leans a little: hills, tree crowns, pebbles of rock.
void Cone(Mesh& m, Vec3 base, float radius, float height, int sides, Color low, Color high,
          Scatter& s) {
    const Vec3 apex =
        base + Vec3(s.Range(-0.15f, 0.15f) * radius, height, s.Range(-0.15f, 0.15f) * radius);
    const float turn = s.Range(0.0f, 2.0f * kPi);
    for (int i = 0; i < sides; ++i) {
        const float a0 = turn + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = turn + 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec3 p0 = base + Vec3(std::cos(a0), 0, std::sin(a0)) * radius;
        const Vec3 p1 = base + Vec3(std::cos(a1), 0, std::sin(a1)) * radius;
        // Points from the axis out through the middle of this side, with some upward lift, which
        // is enough for Tri to tell outside from inside. The cone has no underside, so its foot
        // has to stand on or in something.
        const Vec3 mid = (p0 + p1) * 0.5f - base;
        Tri(m, p0, p1, apex, Color::Lerp(low, high, s.Next()), mid + Vec3(0, radius * 0.3f, 0));
    }
}

// A boulder: a box whose eight corners are pushed about, its top narrower than its foot.
void Rock(Mesh& m, Vec3 base, float size, Color color, Scatter& s) {
    Vec3 c[8];
    // The bits of i choose the corner: bit 0 is x, bit 1 is top or foot, bit 2 is z, so corner 3
    // is right, top, back at negative z. The face table below depends on this numbering. Foot
    // corners end 0.15 of the size below `base`, which sinks the rock into uneven land.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? 1.0f : -1.0f;
        const float y = (i & 2) ? 1.0f : 0.0f;
        const float z = (i & 4) ? 1.0f : -1.0f;
        const float narrow = y > 0 ? 0.6f : 1.0f;
        c[i] = base + Vec3(x * size * narrow * s.Range(0.6f, 1.0f),
                           y * size * s.Range(0.7f, 1.3f) - 0.15f * size,
                           z * size * narrow * s.Range(0.6f, 1.0f));
    }
    const Vec3 centre = base + Vec3(0, size * 0.4f, 0);
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 2, 6, 4},
                             {1, 5, 7, 3}, {2, 3, 7, 6}, {0, 4, 5, 1}};
    for (const auto& f : faces) {
        // The pushed corners rarely lie in one plane, so the face is two triangles. They share one
        // shade, and the direction from the rock's middle to the face's middle serves as outward
        // for both.
        const Vec3 mid = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
        const Color shade = Shade(color, s.Range(0.88f, 1.08f));
        Tri(m, c[f[0]], c[f[1]], c[f[2]], shade, mid - centre);
        Tri(m, c[f[0]], c[f[2]], c[f[3]], shade, mid - centre);
    }
}

void Cactus(Mesh& m, Vec3 base, float height, const WorldPalette& p, Scatter& s) {
    // Thickness follows height: a cactus 2.4 high has a radius of 0.22, and arms and joints are
    // multiples of that radius.
    const float r = 0.22f * height / 2.4f;
    Post(m, base, r, height, 7, p.plantColor);
    // Each side has an arm three times in four. The joint block runs from the trunk's axis out to
    // 2.8 r, so it reaches past the arm's axis at 2.6 r and leaves no gap at either end.
    for (int side : {-1, 1}) {
        if (s.Next() < 0.25f)
            continue;
        const float up = height * s.Range(0.35f, 0.6f);
        const float arm = height * s.Range(0.25f, 0.4f);
        const Vec3 elbow = base + Vec3(static_cast<float>(side) * r * 2.6f, up, 0);
        Block(m, base + Vec3(static_cast<float>(side) * r * 1.4f, up, 0),
              Vec3(r * 2.8f, r * 1.3f, r * 1.3f), 0, Shade(p.plantColor, 0.92f));
        Post(m, elbow - Vec3(0, r * 0.5f, 0), r * 0.8f, arm, 6, p.plantColor);
    }
    if (s.Next() < 0.4f)
        Block(m, base + Vec3(0, height + 0.05f, 0), Vec3(r, r * 0.5f, r), 45, p.accentColor);
}

void Tree(Mesh& m, Vec3 base, float height, const WorldPalette& p, Scatter& s) {
    // The parts overlap and together end near `height`: for 5 high the trunk reaches 2, the lower
    // crown runs from 1.5 to 3.75 and the upper one from 2.75 to 5.
    Block(m, base + Vec3(0, height * 0.2f, 0), Vec3(0.3f, height * 0.4f, 0.3f), s.Range(0, 90),
          p.woodColor);
    const float r = height * 0.32f;
    Cone(m, base + Vec3(0, height * 0.3f, 0), r, height * 0.45f, 7, Shade(p.plantColor, 0.85f),
         p.plantColor, s);
    Cone(m, base + Vec3(0, height * 0.55f, 0), r * 0.75f, height * 0.45f, 7,
         Shade(p.plantColor, 0.9f), Shade(p.plantColor, 1.08f), s);
}

// Mine props: a timber head frame, an ore cart, a stack of barrels or a crate pile.
void MineProp(Mesh& m, Vec3 base, const WorldPalette& p, Scatter& s) {
    const float yaw = s.Range(0, 180);
    const int kind = static_cast<int>(s.Next() * 4.0f);
    const Quat turn = Quat::Euler(Vec3(0, yaw, 0));
    // Turns a local offset by the prop's yaw and moves it to its place. Blocks must also be given
    // the same yaw, or the parts would stand in the right spots but face the wrong way.
    auto at = [&](Vec3 local) { return base + turn * local; };
    switch (kind) {
        case 0: {
            for (float x : {-1.2f, 1.2f})
                Block(m, at(Vec3(x, 1.8f, 0)), Vec3(0.3f, 3.6f, 0.3f), yaw, p.woodColor);
            Block(m, at(Vec3(0, 3.6f, 0)), Vec3(3.0f, 0.35f, 0.4f), yaw, Shade(p.woodColor, 0.9f));
            Block(m, at(Vec3(0, 3.95f, 0)), Vec3(0.9f, 0.9f, 0.2f), yaw, p.accentColor);
            break;
        }
        case 1: {
            Block(m, at(Vec3(0, 0.75f, 0)), Vec3(1.3f, 0.8f, 2.0f), yaw,
                  Shade(p.accentColor, 0.8f));
            Block(m, at(Vec3(0, 1.2f, 0)), Vec3(1.0f, 0.3f, 1.6f), yaw, Shade(p.rockColor, 0.7f));
            for (float x : {-0.7f, 0.7f})
                for (float z : {-0.6f, 0.6f})
                    Block(m, at(Vec3(x, 0.3f, z)), Vec3(0.15f, 0.6f, 0.6f), yaw,
                          Shade(p.woodColor, 0.5f));
            break;
        }
        case 2: {
            for (int i = 0; i < 3; ++i)
                Post(m, at(Vec3(static_cast<float>(i) * 0.9f - 0.9f, 0, 0)), 0.4f, 1.1f, 8,
                     i == 1 ? p.accentColor : p.woodColor);
            // The fourth post stands at 1.1, the height of the ones below, midway between the
            // first two at -0.9 and 0.
            Post(m, at(Vec3(-0.45f, 1.1f, 0)), 0.4f, 1.1f, 8, Shade(p.woodColor, 0.9f));
            break;
        }
        default: {
            Block(m, at(Vec3(0, 0.6f, 0)), Vec3(1.2f, 1.2f, 1.2f), yaw, p.woodColor);
            Block(m, at(Vec3(1.1f, 0.45f, 0.3f)), Vec3(0.9f, 0.9f, 0.9f), yaw + 20,
                  Shade(p.woodColor, 1.1f));
            Block(m, at(Vec3(0.3f, 1.6f, 0.1f)), Vec3(0.8f, 0.8f, 0.8f), yaw + 35,
                  Shade(p.woodColor, 0.85f));
            break;
        }
    }
}

// The rail grids' rectangles, grown by `margin`, each with its team's colour.
struct YardMark {
    Bounds rect;
    Color color;
};

std::vector<YardMark> FindYards(float margin) {
    std::vector<YardMark> marks;
    for (RailSpawnerSpawner* grid : FindObjectsOfType<RailSpawnerSpawner>()) {
        if (grid->rows < 1 || grid->columns < 1)
            continue;
        Bounds rect;
        // The four outermost spots are enough to span the grid. With a single row or column the
        // same spot is added twice, which changes nothing.
        for (int r : {0, grid->rows - 1}) {
            for (int c : {0, grid->columns - 1})
                rect.Encapsulate(grid->SpotPosition(r, c));
        }
        rect.min = rect.min - Vec3(margin, 0, margin);
        rect.max = rect.max + Vec3(margin, 0, margin);
        // The colour comes from the owning team if there is one, else from the first spawner found
        // under the grid, else it stays grey.
        TeamColor team = TeamColor::Grey;
        if (const Team* owner = Team::Of(*grid))
            team = owner->teamColor();
        else if (const RailSpawner* spot =
                     grid->sceneObject().GetComponentInChildren<RailSpawner>(true))
            team = spot->railColorToSpawn();
        marks.push_back({rect, TeamPaint::ColorOf(team)});
    }
    return marks;
}

void AddGround(Mesh& m, const Bounds& area, const WorldPalette& p,
               const std::vector<YardMark>& yards, uint32_t seed) {
    const Vec3 size = area.size();
    const float top = area.max.y;
    // The count is rounded up and the tile then resized to fill the side exactly: 50 long with
    // tiles of 3 gives 17 tiles of about 2.94. Past the cap the tiles grow wider instead of more
    // numerous.
    const int nx = CountOf(std::ceil(size.x / p.tileSize), 1, kMostTilesPerSide);
    const int nz = CountOf(std::ceil(size.z / p.tileSize), 1, kMostTilesPerSide);
    const float tx = size.x / static_cast<float>(nx);
    const float tz = size.z / static_cast<float>(nz);
    const Vec3 up = Vec3::up();
    // The grout under the tiles, then the tiles a hair above it.
    Quad(m, Vec3(area.min.x, top, area.min.z), Vec3(area.max.x, top, area.min.z),
         Vec3(area.max.x, top, area.max.z), Vec3(area.min.x, top, area.max.z), p.groutColor, up);
    // The gap is a share of the tile, half of it taken from each edge: a tile 2 wide with a gap of
    // 0.1 loses 0.1 on both sides, leaving 0.2 of grout between neighbours.
    const float gapX = tx * p.tileGap * 0.5f;
    const float gapZ = tz * p.tileGap * 0.5f;
    // Grout, tiles and yard borders lie at 0, 0.012 and 0.02 above the top. Faces at one height
    // would flicker through each other.
    const float y = top + 0.012f;
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            const float x0 = area.min.x + tx * static_cast<float>(i);
            const float z0 = area.min.z + tz * static_cast<float>(k);
            const Vec3 centre(x0 + tx * 0.5f, top, z0 + tz * 0.5f);
            // Fine grain per tile over a slow swell, so the ground neither flickers nor bands.
            const float swell =
                0.5f + 0.5f * std::sin(centre.x * 0.11f + 1.3f) * std::cos(centre.z * 0.07f + 0.4f);
            // The weights add up to 1 and both parts lie between 0 and 1, so t stays in the range
            // of the blend.
            float t = 0.55f * Hash(i, k, seed) + 0.45f * swell;
            Color color = Color::Lerp(p.groundColor, p.groundColorB, t);
            // A tile is tinted whole or not at all, judged by its centre, while the border drawn
            // later follows the exact rectangle. Where yards overlap, the tints are blended one
            // after another.
            for (const YardMark& yard : yards) {
                if (centre.x >= yard.rect.min.x && centre.x <= yard.rect.max.x &&
                    centre.z >= yard.rect.min.z && centre.z <= yard.rect.max.z)
                    color = Color::Lerp(color, yard.color, p.yardTint);
            }
            color.a = 1.0f;
            Quad(m, Vec3(x0 + gapX, y, z0 + gapZ), Vec3(x0 + tx - gapX, y, z0 + gapZ),
                 Vec3(x0 + tx - gapX, y, z0 + tz - gapZ), Vec3(x0 + gapX, y, z0 + tz - gapZ), color,
                 up);
        }
    }
    // Each yard's border in its colour, just above the tiles.
    const float line = 0.16f;
    const float ly = top + 0.02f;
    for (const YardMark& yard : yards) {
        const Bounds& r = yard.rect;
        Color border = Shade(yard.color, 0.9f);
        border.a = 1.0f;
        // The strips lie inside the rectangle and overlap at its corners, which does not show
        // because they share one height and one colour.
        Quad(m, Vec3(r.min.x, ly, r.min.z), Vec3(r.max.x, ly, r.min.z),
             Vec3(r.max.x, ly, r.min.z + line), Vec3(r.min.x, ly, r.min.z + line), border, up);
        Quad(m, Vec3(r.min.x, ly, r.max.z - line), Vec3(r.max.x, ly, r.max.z - line),
             Vec3(r.max.x, ly, r.max.z), Vec3(r.min.x, ly, r.max.z), border, up);
        Quad(m, Vec3(r.min.x, ly, r.min.z), Vec3(r.min.x + line, ly, r.min.z),
             Vec3(r.min.x + line, ly, r.max.z), Vec3(r.min.x, ly, r.max.z), border, up);
        Quad(m, Vec3(r.max.x - line, ly, r.min.z), Vec3(r.max.x, ly, r.min.z),
             Vec3(r.max.x, ly, r.max.z), Vec3(r.max.x - line, ly, r.max.z), border, up);
    }
}

// The rim's cliff: strips of rock down to below the land, their feet pushed out unevenly.
void AddCliff(Mesh& m, const Bounds& area, const WorldPalette& p, Scatter& s) {
    const float top = area.max.y;
    // Land at the rim's edge strays at most 0.2 from its level, so the extra 0.6 buries the feet
    // of the cliff there.
    const float bottom = top - p.cliffDepth - 0.6f;
    const Vec3 corners[4] = {Vec3(area.min.x, 0, area.min.z), Vec3(area.max.x, 0, area.min.z),
                             Vec3(area.max.x, 0, area.max.z), Vec3(area.min.x, 0, area.max.z)};
    const Vec3 centre = area.center();
    for (int side = 0; side < 4; ++side) {
        const Vec3 a = corners[side];
        const Vec3 b = corners[(side + 1) % 4];
        const float length = Vec3::Distance(a, b);
        // Strips are at least 3 wide unless the side itself is shorter: a side of 50 gives 16
        // strips of 3.125.
        const int strips = CountOf(length / 3.0f, 1, kMostTilesPerSide);
        const Vec3 along = (b - a) * (1.0f / static_cast<float>(strips));
        Vec3 out = Vec3(a.x + b.x, 0, a.z + b.z) * 0.5f - Vec3(centre.x, 0, centre.z);
        out = out.normalized();
        float pushPrev = s.Range(0.2f, 1.0f);
        const float pushFirst = pushPrev;
        for (int i = 0; i < strips; ++i) {
            // The last strip takes the side's first push, so both ends of a side stand out equally
            // far.
            const float pushNext = i + 1 == strips ? pushFirst : s.Range(0.2f, 1.0f);
            const Vec3 t0 = a + along * static_cast<float>(i);
            const Vec3 t1 = t0 + along;
            const Color shade = Shade(p.cliffColor, s.Range(0.85f, 1.05f));
            Quad(m, Vec3(t0.x, top, t0.z), Vec3(t1.x, top, t1.z),
                 Vec3(t1.x, bottom, t1.z) + out * pushNext,
                 Vec3(t0.x, bottom, t0.z) + out * pushPrev, shade, out);
            // The next strip starts with this one's foot, so the two share an edge and no crack
            // opens between them.
            pushPrev = pushNext;
        }
    }
}

// The land around the ground, in big facets a little up and down.
void AddLand(Mesh& m, const Bounds& area, float reach, const WorldPalette& p, uint32_t seed) {
    const float level = area.max.y - p.cliffDepth;
    const Vec3 c = area.center();
    const float halfX = area.size().x * 0.5f + reach;
    const float halfZ = area.size().z * 0.5f + reach;
    // Cells are about 8 wide: a width of 290 gives 36 cells of about 8.06. The grid also runs
    // beneath the ground, at the foot of the cliff.
    const int nx = CountOf(2.0f * halfX / 8.0f, 2, kMostLandCellsPerSide);
    const int nz = CountOf(2.0f * halfZ / 8.0f, 2, kMostLandCellsPerSide);
    const float cx = 2.0f * halfX / static_cast<float>(nx);
    const float cz = 2.0f * halfZ / static_cast<float>(nz);
    auto point = [&](int i, int k) {
        const float x = c.x - halfX + cx * static_cast<float>(i);
        const float z = c.z - halfZ + cz * static_cast<float>(k);
        // Flat near the cliff, rolling farther out.
        const float dx = std::max(0.0f, std::fabs(x - c.x) - area.size().x * 0.5f);
        const float dz = std::max(0.0f, std::fabs(z - c.z) - area.size().z * 0.5f);
        const float away = std::min(1.0f, std::sqrt(dx * dx + dz * dz) / 40.0f);
        return Vec3(x, level + (Hash(i, k, seed + 7) - 0.5f) * (0.4f + 3.0f * away), z);
    };
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            // Corners depend only on their grid index, so adjoining cells compute identical points
            // and the land has no seams.
            const Vec3 a = point(i, k), b = point(i + 1, k), cc = point(i + 1, k + 1),
                       d = point(i, k + 1);
            Tri(m, a, b, cc, Color::Lerp(p.landColor, p.landColorB, Hash(i, k, seed + 11)),
                Vec3::up());
            // Swapped indices and another seed give this half a shade of its own, so the cell does
            // not read as one square.
            Tri(m, a, cc, d, Color::Lerp(p.landColor, p.landColorB, Hash(k, i, seed + 13)),
                Vec3::up());
        }
    }
}

void AddHills(Mesh& m, const Bounds& area, float distance, const WorldPalette& p, Scatter& s) {
    if (p.hillHeight <= 0.0f)
        return;
    const Vec3 c = area.center();
    const float ring = std::max(area.size().x, area.size().z) * 0.5f + distance * 0.8f;
    // The land dips at most 1.7 below its level, so feet set 2 below it stay hidden, and with them
    // the open undersides of the cones.
    const float level = area.max.y - p.cliffDepth - 2.0f;
    const int count = 18;
    for (int i = 0; i < count; ++i) {
        // Each hill has a slot of 20 degrees and strays up to 6 from its middle, so hills keep
        // their order round the ring and leave no wide gap.
        const float angle =
            2.0f * kPi * (static_cast<float>(i) + s.Range(-0.3f, 0.3f)) / static_cast<float>(count);
        const float r = ring + s.Range(0.0f, 25.0f);
        const Vec3 base(c.x + std::cos(angle) * r, level, c.z + std::sin(angle) * r);
        Cone(m, base, s.Range(26.0f, 40.0f), p.hillHeight * s.Range(0.5f, 1.1f), 7, p.hillColorB,
             p.hillColor, s);
    }
}

// Rocks, plants and props in the band around the ground (never on it), and the fence on its rim.
void AddScenery(Mesh& m, const Bounds& area, float band, LevelTheme theme, const WorldPalette& p,
                Scatter& s) {
    const float level = area.max.y - p.cliffDepth;
    const float clear = 2.0f;
    // Draws points over the ground and its band until one falls outside the ground grown by
    // `clear` plus `nearAt`. It gives up after 32 tries, so that item is left out. Props ask for 2
    // + 2, so a band narrower than 4 has no room for them. Spots are not checked against each
    // other, so items may overlap.
    auto spot = [&](float nearAt, Vec3& out) {
        for (int attempt = 0; attempt < 32; ++attempt) {
            const float x = s.Range(area.min.x - band, area.max.x + band);
            const float z = s.Range(area.min.z - band, area.max.z + band);
            const bool inside = x > area.min.x - clear - nearAt &&
                                x < area.max.x + clear + nearAt &&
                                z > area.min.z - clear - nearAt && z < area.max.z + clear + nearAt;
            if (!inside) {
                out = Vec3(x, level, z);
                return true;
            }
        }
        return false;
    };
    Vec3 at;
    for (int i = 0; i < p.rockCount; ++i) {
        if (spot(0.0f, at))
            Rock(m, at, s.Range(0.6f, 2.4f), p.rockColor, s);
    }
    for (int i = 0; i < p.plantCount; ++i) {
        if (!spot(1.0f, at))
            continue;
        // A theme other than these two spends its plant count on small, darker rocks.
        if (theme == LevelTheme::Meadow)
            Tree(m, at, s.Range(3.5f, 6.5f), p, s);
        else if (theme == LevelTheme::Desert)
            Cactus(m, at, s.Range(1.8f, 3.4f), p, s);
        else
            Rock(m, at, s.Range(0.4f, 1.0f), Shade(p.rockColor, 0.9f), s);
    }
    for (int i = 0; i < p.propCount; ++i) {
        if (spot(2.0f, at))
            MineProp(m, at, p, s);
    }
    if (!p.fence)
        return;
    // Posts every 2.5 m just inside the rim, two rails between them.
    const float inset = 0.35f;
    const float top = area.max.y;
    const Vec3 corners[4] = {Vec3(area.min.x + inset, top, area.min.z + inset),
                             Vec3(area.max.x - inset, top, area.min.z + inset),
                             Vec3(area.max.x - inset, top, area.max.z - inset),
                             Vec3(area.min.x + inset, top, area.max.z - inset)};
    for (int side = 0; side < 4; ++side) {
        const Vec3 a = corners[side];
        const Vec3 b = corners[(side + 1) % 4];
        const float length = Vec3::Distance(a, b);
        if (length < 0.5f)
            continue;
        // Rounded down, so the spacing is 2.5 or a little more: a side of 49.3 gives 19 posts
        // about 2.59 apart. The far corner gets no post here, since the next side starts with it.
        const int posts = CountOf(length / 2.5f, 1, 4 * kMostTilesPerSide);
        const Vec3 step = (b - a) * (1.0f / static_cast<float>(posts));
        // Rails are long in z, so the yaw is the angle from the z axis: a side running along +x
        // gives 90 degrees.
        const float yaw = std::atan2(b.x - a.x, b.z - a.z) * 180.0f / kPi;
        for (int i = 0; i < posts; ++i) {
            const Vec3 base = a + step * static_cast<float>(i);
            Block(m, base + Vec3(0, 0.45f, 0), Vec3(0.14f, 0.9f, 0.14f), yaw, p.woodColor);
            const Vec3 mid = base + step * 0.5f;
            Block(m, mid + Vec3(0, 0.72f, 0), Vec3(0.06f, 0.09f, step.magnitude()), yaw,
                  Shade(p.woodColor, 1.1f));
            Block(m, mid + Vec3(0, 0.4f, 0), Vec3(0.06f, 0.09f, step.magnitude()), yaw,
                  Shade(p.woodColor, 1.1f));
        }
    }
}

// A dome seen from inside: the horizon colour at and below the horizon, the top colour overhead.
// The dome stands `radius` from the camera, where the fog already veils it by `visibility`, so
// its colours are pushed out by as much and read as asked through the haze.
Mesh SkyDome(float radius, Color top, Color horizon, float visibility) {
    Mesh m;
    // Degrees above the horizon. The rings lie closest just above it and start below it, so no
    // edge of the dome shows there.
    const float elevations[] = {-30.0f, 0.0f, 6.0f, 15.0f, 30.0f, 50.0f, 72.0f, 90.0f};
    const int rings = static_cast<int>(std::size(elevations));
    const int segments = 20;
    auto colorAt = [&](float elevation) {
        // Zero and below gives the horizon colour, 60 and above the top colour, with an ease
        // between them: 15 degrees is about 0.16 of the way, 30 is half.
        const float t = MathF::Clamp01(elevation / 60.0f);
        const float eased = t * t * (3.0f - 2.0f * t);
        Color want = Color::Lerp(horizon, top, eased);
        // Undoes a fog blend towards the horizon colour. With horizon 0.8, wanted 0.6 and
        // visibility 0.5, the push is 2 and the dome gets 0.4, which half fog brings back to 0.6.
        // The floor of 0.2 limits the push to 5, and clamping can stop a colour short of full
        // correction.
        const float push = 1.0f / std::max(visibility, 0.2f);
        auto through = [&](float h, float w) { return MathF::Clamp01(h + (w - h) * push); };
        return Color(through(horizon.r, want.r), through(horizon.g, want.g),
                     through(horizon.b, want.b), 1.0f);
    };
    auto point = [&](int ring, int seg) {
        const float e = elevations[ring] * kPi / 180.0f;
        const float a = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vec3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)) * radius;
    };
    for (int r = 0; r + 1 < rings; ++r) {
        for (int sgm = 0; sgm < segments; ++sgm) {
            const Vec3 a = point(r, sgm), b = point(r, sgm + 1), c = point(r + 1, sgm + 1),
                       d = point(r + 1, sgm);
            // The dome is built around the origin, so the way in is simply the negated middle of
            // the quad.
            const Vec3 inward = -((a + b + c + d) * 0.25f);
            // Corner colours by height, smooth across the dome.
            const uint32_t first = static_cast<uint32_t>(m.positions.size());
            // Rounding can put the height a hair over the radius at the top; the clamp keeps asin
            // from returning NaN there.
            for (Vec3 p : {a, b, c, d}) {
                ColouredVertex(
                    m, p, inward.normalized(), Vec2(),
                    colorAt(std::asin(std::clamp(p.y / radius, -1.0f, 1.0f)) * 180.0f / kPi));
            }
            // The top ring meets in one point: its quads are single triangles.
            const bool apex = r + 2 == rings;
            // Winds the triangles so that they face the camera inside, by the same cross product
            // rule as Tri.
            if (Vec3::Dot(Vec3::Cross(b - a, c - a), inward) >= 0.0f) {
                m.AddTriangle(first, first + 1, first + 2);
                if (!apex)
                    m.AddTriangle(first, first + 2, first + 3);
            } else {
                m.AddTriangle(first, first + 2, first + 1);
                if (!apex)
                    m.AddTriangle(first, first + 3, first + 2);
            }
        }
    }
    m.RecalculateBounds();
    return m;
}

// The ground's top face in world space: its mesh's box through its matrix.
Bounds AreaOf(const SceneObject& ground) {
    // Returned as it is when there is no mesh to measure; Build takes an empty box as a reason to
    // stop.
    Bounds world;
    const MeshFilter* filter = ground.GetComponent<MeshFilter>();
    if (filter == nullptr || !filter->mesh() || filter->mesh()->bounds.empty())
        return world;
    const Bounds local = filter->mesh()->bounds;
    // All eight corners go through the matrix because a turned ground can have its extremes at any
    // of them. The result is the box around the turned shape, so it may be larger than the ground
    // itself.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                          (i & 4) ? local.max.z : local.min.z);
        world.Encapsulate(ground.TransformPoint(corner));
    }
    world.min.y = world.max.y;
    return world;
}

SceneObject* FindGround(const std::string& name) {
    for (MeshFilter* filter : FindObjectsOfType<MeshFilter>()) {
        SceneObject& o = filter->sceneObject();
        // Takes the first match, and only an object without a parent, so a child that happens to
        // share the name is passed over.
        if (o.name() == name && o.parent() == nullptr)
            return &o;
    }
    return nullptr;
}

std::string_view ThemeName(LevelTheme theme) {
    for (const auto& [value, name] : EnumNames<LevelTheme>::kValues) {
        if (value == theme)
            return name;
    }
    return "?";
}

}  // namespace

void LevelWorld::CheckContent(FieldContext& context) const {
    bool found = false;
    for (size_t i = 0; i < palettes.size(); ++i) {
        found = found || palettes[i].theme == theme;
        // Compares with earlier entries only, so each pair is reported once; three palettes for
        // one theme give three errors.
        for (size_t j = 0; j < i; ++j) {
            if (palettes[j].theme == palettes[i].theme) {
                FieldContext::Scope scope(context, "palettes");
                context.Error("two palettes for the theme " +
                              std::string(ThemeName(palettes[i].theme)));
            }
        }
    }
    if (!found) {
        FieldContext::Scope scope(context, "theme");
        context.Error("no palette for the theme " + std::string(ThemeName(theme)));
    }
}

const WorldPalette& LevelWorld::palette() const {
    // Static because a reference is returned. It serves only an empty list; otherwise a missing
    // theme falls back to the first palette. References into the list hold only while the list is
    // unchanged.
    static const WorldPalette fallback;
    for (const WorldPalette& p : palettes) {
        if (p.theme == theme)
            return p;
    }
    return palettes.empty() ? fallback : palettes.front();
}

void LevelWorld::OnFirstRun() {
    Build();
}

// Copies the camera's position but not its rotation, so the dome is never approached or left
// behind, yet its horizon stays level.
void LevelWorld::OnLateFrameStep() {
    SceneObject* sky = _sky.get();
    if (sky == nullptr)
        return;
    if (const Camera* camera = Camera::main())
        sky->SetPosition(camera->sceneObject().position());
}

SceneObject& LevelWorld::MakePart(const char* name, std::shared_ptr<const Mesh> mesh, bool lit,
                                  bool castShadows, bool receiveShadows) {
    SceneObject& part = SceneObject::Create(name, &sceneObject());
    // The meshes are built in world coordinates, so the part is put at the origin unturned even
    // though it has a parent.
    part.SetPosition(Vec3::zero());
    part.SetRotation(Quat::identity());
    part.AddComponent<MeshFilter>().SetMesh(std::move(mesh));
    MeshRenderer& renderer = part.AddComponent<MeshRenderer>();
    // White, as the colours are in the mesh's vertices.
    auto material = Material::Create(name, Color::white());
    material->lit = lit;
    renderer.SetSharedMaterial(std::move(material));
    renderer.castShadows = castShadows;
    renderer.receiveShadows = receiveShadows;
    return part;
}

void LevelWorld::Build() {
    if (_built)
        return;
    // Set before the early returns below, so a level without a usable ground keeps just its sky
    // and later calls do not build a second one.
    _built = true;
    const WorldPalette& p = palette();
    const uint32_t s = static_cast<uint32_t>(seed);

    // The sky and the haze share the horizon colour, so far land melts into the sky.
    float fogDensity = 0.0f;
    // Every active lighting gets the haze colour, but the density comes from the last one that has
    // fog on. With none it stays 0, visibility is 1 and the dome's colours are used as they are.
    for (SceneLighting* lighting : SceneLighting::active()) {
        lighting->settings.fogColor = p.skyHorizon;
        if (lighting->settings.fog)
            fogDensity = lighting->settings.fogDensity;
    }
    for (Camera* camera : Camera::active())
        camera->backgroundColor = p.skyHorizon;
    // Squared exponential falloff: a density of 0.01 at a radius of 100 leaves exp(-1), about 0.37
    // of the dome's own colour.
    const float visibility = std::exp(-std::pow(fogDensity * skyRadius, 2.0f));
    SceneObject& sky = MakePart(
        "Sky", std::make_shared<const Mesh>(SkyDome(skyRadius, p.skyTop, p.skyHorizon, visibility)),
        false, false, false);
    _sky = &sky;
    if (const Camera* camera = Camera::main())
        sky.SetPosition(camera->sceneObject().position());

    SceneObject* ground = FindGround(groundName);
    if (ground == nullptr)
        return;
    _area = AreaOf(*ground);
    if (_area.empty())
        return;
    // Only the drawing is switched off, since the new tiles lie almost at the same height; the
    // ground object itself stays.
    if (MeshRenderer* flat = ground->GetComponent<MeshRenderer>())
        flat->SetEnabled(false);

    const std::vector<YardMark> yards = FindYards(yardMargin);
    _markedYards = static_cast<int>(yards.size());
    // Cliff, hills and scenery draw from this one generator in turn, so an added or dropped draw
    // in one shifts all that follow. Tiles and land use the seed through Hash and are not
    // affected.
    Scatter scatter(s);
    Mesh land;
    // Room for the tiles, the land's facets and the rest, so the arrays grow once.
    land.Reserve(40000, 40000);
    AddGround(land, _area, p, yards, s);
    AddCliff(land, _area, p, scatter);
    AddLand(land, _area, hillDistance, p, s);
    AddHills(land, _area, hillDistance, p, scatter);
    land.RecalculateBounds();
    _surface = &MakePart("GroundSurface", std::make_shared<const Mesh>(std::move(land)), true,
                         false, true);

    // Scenery is a mesh of its own because it casts shadows and the surface does not. Bounds are
    // recalculated before each mesh is handed over, as it is const from then on.
    Mesh props;
    props.Reserve(24000, 36000);
    AddScenery(props, _area, sceneryBand, theme, p, scatter);
    props.RecalculateBounds();
    _scenery =
        &MakePart("Scenery", std::make_shared<const Mesh>(std::move(props)), true, true, true);
}
