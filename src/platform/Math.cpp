/*
 * Implements the vector, quaternion, matrix and colour maths, leaving most quaternion and matrix
 * work to glm. Converters at the top carry values into glm and back, so the functions themselves
 * take and return the engine's own types. Angles are degrees in arguments and results, radians
 * inside. Rotations built from a zero-length direction or axis are the identity. Euler and
 * eulerAngles share one rotation order and must change together.
 */
#include "platform/Math.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {
// This glm constructor takes w first, while Quat lists it last; mixing the two up compiles and
// gives a different rotation.
glm::quat ToGlm(Quat q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quat FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 ToGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromGlm(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::mat4 ToGlm(const Mat4& m) {
    return glm::make_mat4(m.m);
}
Mat4 FromGlm(const glm::mat4& g) {
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(g), sizeof(out.m));
    return out;
}
float WrapDegrees(float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0.0f)
        deg += 360.0f;
    // A tiny negative such as -1e-9 rounds to exactly 360 after the addition; this brings it to 0,
    // so the result stays below 360.
    if (deg >= 360.0f)
        deg -= 360.0f;
    return deg;
}
}  // namespace

namespace MathF {
// floor rounds down, so negatives wrap too: -30 with length 360 gives -30 + 360 = 330. The clamp
// catches rounding just outside the range. length must not be 0.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Folds a wrap of twice the length: 5 with length 3 stays 5, then 3 - |5 - 3| = 1.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// Takes the shorter way round: 350 to 10 gives 20, while 10 to 350 gives 340 and so -20. Half a
// turn comes out as 180, not -180.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}
// velocity is the motion's memory: the caller keeps it between calls and passes the same variable
// back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // Critically damped spring, exact for a constant target.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // The polynomial approximates e to the power x, so the decay factor is 1 for a zero step and
    // falls towards 0 for a long one.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // The two tests agree when the step has reached or passed the target, from either side. The
    // value is then pinned there and the velocity becomes 0, so it doesn't swing back.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = deltaTime > 0.0f ? (output - target) / deltaTime : 0.0f;
    }
    return output;
}
}  // namespace MathF

Vec2 Vec2::normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}
Vec2 Vec2::Lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * MathF::Clamp01(t);
}
Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) {
    const float sq = v.sqrMagnitude();
    return sq > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    const Vec3 d = target - current;
    const float dist = d.magnitude();
    // A target within reach is returned exactly, so repeated steps arrive. The zero test matters
    // for a negative step, which would otherwise divide by 0.
    if (dist <= maxDistanceDelta || dist == 0.0f)
        return target;
    return current + d / dist * maxDistanceDelta;
}
Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) {
    return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
}
// Dividing by the squared length means onNormal need not be a unit vector. A near-zero normal
// gives zero, so ProjectOnPlane then returns v unchanged.
Vec3 Vec3::Project(Vec3 v, Vec3 onNormal) {
    const float sq = onNormal.sqrMagnitude();
    if (sq < MathF::Epsilon)
        return zero();
    return onNormal * (Dot(v, onNormal) / sq);
}
Vec3 Vec3::ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
    return v - Project(v, planeNormal);
}
float Vec3::Angle(Vec3 from, Vec3 to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f)
        return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
    return std::acos(MathF::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * MathF::Rad2Deg;
}
// The sign is positive when the cross product points along axis: from z to x about y gives 90,
// from x to z gives -90.
float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}
Vec3 Vec3::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                      float deltaTime) {
    return {MathF::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            MathF::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            MathF::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    const glm::quat qx = glm::angleAxis(xDeg * MathF::Deg2Rad, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(yDeg * MathF::Deg2Rad, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(zDeg * MathF::Deg2Rad, glm::vec3(0, 0, 1));
    // Read from right to left: the turn about z is applied first, then x, then y.
    return FromGlm(qy * qx * qz);
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    const Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f)
        return identity();
    return FromGlm(glm::angleAxis(deg * MathF::Deg2Rad, ToGlm(n)));
}

// up is a hint and need not be perpendicular to forward: r is taken across both, then u is rebuilt
// from f and r. The three columns are thus unit length and at right angles, as quat_cast needs.
Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f)
        return identity();
    Vec3 r = Vec3::Cross(up, f).normalized();
    if (r.sqrMagnitude() == 0.0f) {
        // Up is parallel to forward: any perpendicular will do, keep it stable.
        r = Vec3::Cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::right(), f).normalized();
    }
    const Vec3 u = Vec3::Cross(f, r);
    glm::mat3 basis(ToGlm(r), ToGlm(u), ToGlm(f));
    return FromGlm(glm::normalize(glm::quat_cast(basis)));
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f)
        return identity();
    // Cosine of the angle, as both vectors are unit length. Near 1 and -1 the cross product is too
    // short to give a reliable axis, so both cases leave before the general one.
    const float d = Vec3::Dot(a, b);
    if (d > 1.0f - 1e-6f)
        return identity();
    if (d < -1.0f + 1e-6f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vec3 axis = Vec3::Cross(Vec3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f)
            axis = Vec3::Cross(Vec3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    return AngleAxis(Vec3::Angle(a, b), Vec3::Cross(a, b));
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    glm::quat ga = ToGlm(a);
    glm::quat gb = ToGlm(b);
    // q and -q are the same rotation; a negative dot product means the other sign of b lies nearer
    // to a.
    if (glm::dot(ga, gb) < 0.0f)
        gb = -gb;  // shorter arc
    return FromGlm(glm::normalize(glm::slerp(ga, gb, t)));
}
Quat Quat::Slerp(Quat a, Quat b, float t) {
    return SlerpUnclamped(a, b, MathF::Clamp01(t));
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
    t = MathF::Clamp01(t);
    if (Dot(a, b) < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    return Quat(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t)
        .normalized();
}

// With 90 degrees between the two and a step of 30, t is 1/3. A step larger than the angle is cut
// to t = 1, so it can't overshoot.
Quat Quat::RotateTowards(Quat from, Quat to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quat Quat::Inverse(Quat q) {
    return FromGlm(glm::inverse(ToGlm(q)));
}

// The dot product is the cosine of half the angle, hence the doubling, and its absolute value
// makes q and -q equal, so the result lies in 0..180. Rotations closer than about 0.16 degrees
// count as equal, which lets RotateTowards finish on its target.
float Quat::Angle(Quat a, Quat b) {
    const float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * MathF::Rad2Deg;
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix of Ry * Rx * Rz; pitch from its (1,2) entry.
    const glm::mat3 m = glm::mat3_cast(ToGlm(normalized()));
    // glm is column-major: m[col][row].
    const float m12 = m[2][1];
    float xRad;
    float yRad;
    float zRad;
    // m12 is minus the sine of the pitch. Within about 0.26 degrees of vertical, the atan2
    // arguments for yaw and roll shrink towards 0 and no longer settle either angle.
    if (std::fabs(m12) < 0.99999f) {
        xRad = std::asin(-m12);
        yRad = std::atan2(m[2][0], m[2][2]);
        zRad = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll share one axis, put it all in yaw.
        xRad = m12 < 0.0f ? MathF::PI / 2.0f : -MathF::PI / 2.0f;
        // At pitch 90, yaw 50 with roll 20 comes back as yaw 30 with roll 0: other numbers, same
        // rotation.
        yRad = std::atan2(-m[0][2], m[0][0]);
        zRad = 0.0f;
    }
    return {WrapDegrees(xRad * MathF::Rad2Deg), WrapDegrees(yRad * MathF::Rad2Deg),
            WrapDegrees(zRad * MathF::Rad2Deg)};
}

Quat Quat::normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f)
        return identity();
    return {x / n, y / n, z / n, w / n};
}

Quat Quat::operator*(Quat o) const {
    return FromGlm(ToGlm(*this) * ToGlm(o));
}
Vec3 Quat::operator*(Vec3 v) const {
    return FromGlm(ToGlm(*this) * ToGlm(v));
}

Color Color::Lerp(Color a, Color b, float t) {
    t = MathF::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// out is written only after the whole text has passed, so a failed call leaves it as it was. Six
// digits keep the alpha preset of 255: #FF8000 gives 1, 128 / 255, 0 and 1.
bool Color::FromHex(const char* text, Color& out) {
    if (text == nullptr || text[0] != '#')
        return false;
    const size_t len = std::strlen(text + 1);
    if (len != 6 && len != 8)
        return false;
    unsigned channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < len / 2; ++i) {
        unsigned v = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[1 + i * 2 + k];
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        channels[i] = v;
    }
    out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return true;
}

Mat4 Mat4::TRS(Vec3 translation, Quat rotation, Vec3 scale) {
    glm::mat4 m = glm::mat4_cast(ToGlm(rotation));
    // Scaling the columns applies the scale along the object's own axes, before the rotation; the
    // translation comes last and is not scaled.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(translation.x, translation.y, translation.z, 1.0f);
    return FromGlm(m);
}
Mat4 Mat4::inverse() const {
    return FromGlm(glm::inverse(ToGlm(*this)));
}
// A w of 1 brings the translation in, while the 0 in MultiplyVector leaves it out. The result
// isn't divided by its w, which suits matrices such as those TRS builds.
Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return FromGlm(glm::vec3(ToGlm(*this) * glm::vec4(p.x, p.y, p.z, 1.0f)));
}
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return FromGlm(glm::vec3(ToGlm(*this) * glm::vec4(v.x, v.y, v.z, 0.0f)));
}
// The right operand acts on a point first, so a parent's matrix goes on the left of its child's.
Mat4 Mat4::operator*(const Mat4& o) const {
    return FromGlm(ToGlm(*this) * ToGlm(o));
}
