/*
 * Supplies the arithmetic that poses, paths and meshes are built on: scalar helpers in MathF,
 * small vectors, rotations and colours handled by value, and a matrix that carries points and
 * directions between spaces. The operators return new values and the compound forms assign the
 * result of the plain ones, so nothing is shared between calls and no call order is needed.
 * Default construction gives a usable neutral value: zero vectors, the identity rotation and
 * matrix, opaque black. Short formulas sit inline because they run per vertex and per sample; many
 * of them are constexpr as well.
 */
#pragma once
// Vectors, rotations and colours with the engine's conventions: Y is up, Z is forward, X is right;
// Euler angles are in degrees and apply Z first, then X, then Y (roll, pitch, yaw).

#include <cmath>
#include <cstdint>

namespace MathF {
inline constexpr float PI = 3.14159265358979323846f;
// Angles cross this interface in degrees while the standard trigonometric functions take radians,
// so convert at that boundary: 90 * Deg2Rad is about 1.5708.
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) {
    // The lower limit is tested first, so it wins if v is below both limits. A NaN fails both
    // comparisons and comes back unchanged; Clamp01 inherits that.
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so they give 0. The ends may run downwards: from 20 to 10,
    // the value 15 gives -5 / -10 = 0.5.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Snapping to the target when it is within reach prevents overshoot. From 0 to 10 in steps of
    // 3 the values are 3, 6, 9 and then exactly 10. A negative maxDelta never passes this test and
    // moves away from the target.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline float Sign(float v) {
    // Zero counts as positive, so the result is never 0 and can be used as a direction factor.
    return v >= 0.0f ? 1.0f : -1.0f;
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger value: about 0.001 around 1000. Below a magnitude of 8
    // the fixed floor of 0.000008 takes over, since a purely relative tolerance would shrink to
    // nothing near zero.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// Wraps an angle in degrees into (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
}  // namespace MathF

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 right() { return {1, 0}; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; compare with the squared limit, so 25 for
    // a distance of 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vec2 normalized() const;

    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return Vec2(a.x - b.x, a.y - b.y).magnitude(); }
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);
    static Vec2 ClampMagnitude(Vec2 v, float maxLength);

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    // Exact comparison of the components, without tolerance: values that differ by rounding are
    // unequal, and a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;
};
// A member operator needs the vector on the left; this free one allows 0.5f * v.
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Zero for vectors too short to have a direction. Inline: meshes and queries call it for
    // every vertex and hit.
    Vec3 normalized() const {
        const float m = magnitude();
        // The length test keeps the division away from zero, so callers must cope with a zero
        // result: (0, 0, 2) gives (0, 0, 1), but (0, 0, 0.000001) gives (0, 0, 0).
        return m > 1e-5f ? *this / m : zero();
    }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: Cross(up, forward) is right, and swapping the arguments negates it. Meshes
    // depend on this sign for the side a triangle faces. Parallel inputs give zero.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    // Clamps t and leaves the formula to LerpUnclamped, where t = 1.5 goes half the distance again
    // past b.
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, MathF::Clamp01(t)); }
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
    static Vec3 ClampMagnitude(Vec3 v, float maxLength);
    static Vec3 Project(Vec3 v, Vec3 onNormal);
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
    // Unsigned angle in degrees.
    static float Angle(Vec3 from, Vec3 to);
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                           float deltaTime);

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Does not test s: dividing by zero yields infinities or NaN, which is why normalized checks
    // the length first.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    Vec3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vec3&) const = default;
    // Returns a copy, so components cannot be assigned through it. An index other than 0 or 1
    // reads z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // With x, y and z at zero, w = 1 is the rotation that turns nothing; four zeros would not be a
    // rotation.
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Degrees; applied as roll (z), then pitch (x), then yaw (y).
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quat AngleAxis(float deg, Vec3 axis);
    // Rotation whose forward (Z) is `forward` and whose up is as close to `up` as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up());
    static Quat FromToRotation(Vec3 from, Vec3 to);
    // Spherical interpolation along the shorter arc; t clamped to 0..1.
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    static Quat Lerp(Quat a, Quat b, float t);
    static Quat RotateTowards(Quat from, Quat to, float maxDegreesDelta);
    static Quat Inverse(Quat q);
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(Quat a, Quat b);

    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    Quat normalized() const;

    // The right operand acts first. PathFollower relies on it to turn its offset within the path
    // sample's frame, and PathMesh puts the object's inverse rotation on the left to bring a
    // sample into local space.
    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;
    // Compares components, not orientations: q and its negation describe the same turn but are
    // unequal here.
    bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static Color Lerp(Color a, Color b, float t);
    // From "#RRGGBB" or "#RRGGBBAA"; false if the text is not one of those.
    static bool FromHex(const char* text, Color& out);

    // Alpha is scaled along with the colour: white * 0.5 is grey at half opacity. Neither this nor
    // the sum limits channels to 0..1.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

// A triple of whole numbers (offsets kept in whole units, grid cells).
struct Vec3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vec3Int() = default;
    constexpr Vec3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}

    // Whole numbers are exact in a float up to 16777216 in magnitude; beyond that neighbours can
    // merge.
    constexpr Vec3 ToVec3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    constexpr bool operator==(const Vec3Int&) const = default;
};

// A column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
    // The ones fall on indices 0, 5, 10 and 15, the diagonal. PathMesh compares these sixteen
    // floats byte by byte to notice that an object moved, so even 0 against -0 counts as a change.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 TRS(Vec3 translation, Quat rotation, Vec3 scale);
    Mat4 inverse() const;
    Vec3 MultiplyPoint(Vec3 p) const;
    // For directions, which translation must not shift; positions go through MultiplyPoint. Scale
    // can still change the length, so PathMesh normalizes the axes it gets back.
    Vec3 MultiplyVector(Vec3 v) const;
    // Translation is column 3, rows 0 to 2: 3 * 4 + 0 = 12 up to 14.
    Vec3 GetPosition() const { return {m[12], m[13], m[14]}; }
    Mat4 operator*(const Mat4& o) const;
};
