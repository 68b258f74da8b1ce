/*
 * Implements the scalar, vector and quaternion helpers as functions without shared state. Angles
 * go in and out in degrees and become radians only around the trigonometric calls. Degenerate
 * input such as a zero vector or parallel axes gets a fixed fallback, and cosines are limited to
 * their valid range before acos, since rounding just past 1 would give NaN.
 */
#include "engine/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace engine::math {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself once it is within reach prevents overshooting and swinging
    // around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float DeltaAngle(float currentDeg, float targetDeg) {
    // From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is 340, which
    // becomes -20. Exactly -180 is reported as 180.
    float d = std::fmod(targetDeg - currentDeg, 360.0f);
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}


Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > Epsilon ? v / len : Zero;
}

Vec3 HorizontalDirection(const Vec3& v) { return Normalized(Vec3(v.x, 0, v.z)); }

Quat AngleAxis(float angleDeg, const Vec3& axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return Identity;
    Vec3 n = axis / len;
    // A unit quaternion stores the cosine and sine of half the angle it turns by.
    float half = angleDeg * Deg2Rad * 0.5f;
    float s = std::sin(half);
    return Quat(std::cos(half), n.x * s, n.y * s, n.z * s);
}

void ToAngleAxis(const Quat& qIn, float& outAngleDeg, Vec3& outAxis) {
    Quat q = glm::normalize(qIn);
    float w = Clamp(q.w, -1.0f, 1.0f);
    outAngleDeg = 2.0f * std::acos(w) * Rad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
    // Near zero rotation the sine of the half angle vanishes and the axis is undefined, so a fixed
    // unit axis is returned instead of dividing by almost zero.
    outAxis = s < 1e-6f ? Right : Vec3(q.x, q.y, q.z) / s;
}

Quat Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z, then x, then y: the product reads right to left.
    return AngleAxis(yDeg, Up) * AngleAxis(xDeg, Right) * AngleAxis(zDeg, Forward);
}

Vec3 EulerAngles(const Quat& qIn) {
    // Rotation matrix of R = Ry * Rx * Rz; m[col][row] in glm.
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // Row 1, column 2 of Ry*Rx*Rz is -sin(x).
    float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond this limit x is within about 0.3 degrees of straight up or down, where y and z turn
    // about nearly the same axis and cannot be told apart.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float rad) {
        float d = std::fmod(rad * Rad2Deg, 360.0f);
        if (d < 0) d += 360.0f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0 to
        // stay in range.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return Vec3(wrap(x), wrap(y), wrap(z));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float flen = glm::length(forward);
    if (flen < 1e-9f) return Identity;
    Vec3 f = forward / flen;
    // The operand order matters: up x forward gives +x, right, in this convention; swapped, it
    // would mirror the basis and the matrix would be no rotation.
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Up parallel to forward: any perpendicular up will do; take the one nearest world up.
        r = glm::cross(std::fabs(f.y) < 0.999f ? Up : Forward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (a == Zero || b == Zero) return Identity;
    float d = Clamp(glm::dot(a, b), -1.0f, 1.0f);
    // For opposite directions the formula below shrinks to a zero quaternion, so a half turn about
    // some axis perpendicular to a is used instead.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(Right, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Up, a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = glm::cross(a, b);
    // With angle h between a and b, 1 + cos h and sin h stand in the ratio of cos(h/2) to
    // sin(h/2), so normalising gives the half-angle quaternion. At 90 degrees, w and the length of
    // c are both 1, and each becomes 0.7071.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = b;
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation; flipping one keeps the path on the shorter arc.
    if (cosTheta < 0) {
        bb = -b;
        cosTheta = -cosTheta;
    }
    // For almost equal rotations the sine below nears zero, so a straight blend, normalised, takes
    // over.
    if (cosTheta > 0.9995f) return glm::normalize(a + (bb - a) * t);
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1 - t) * theta) / s) + bb * (std::sin(t * theta) / s));
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float d = Clamp(glm::dot(da, db), -1.0f, 1.0f);
    float angle = std::acos(d);
    Vec3 axis = glm::cross(da, db);
    if (glm::length(axis) < 1e-6f) {
        if (d > 0) return da * (la + (lb - la) * t);  // same direction
        // Opposite directions: any great circle; turn through one perpendicular to the vector.
        axis = glm::cross(da, std::fabs(da.y) < 0.999f ? Up : Right);
    }
    Vec3 dir = AngleAxis(angle * t * Rad2Deg, axis) * da;
    // Direction and length change separately: from length 2 along x to length 4 along z, t = 0.5
    // gives length 3 at 45 degrees between them.
    return dir * (la + (lb - la) * t);
}

float Angle(const Quat& a, const Quat& b) {
    // The absolute value treats q and -q as equal. The dot product is the cosine of half the
    // angle, hence the doubling below.
    float d = std::fabs(glm::dot(a, b));
    return d > 0.9999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * Rad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
    double denom = std::sqrt(double(glm::dot(a, a)) * double(glm::dot(b, b)));
    if (denom < 1e-15) return 0.0f;
    double d = std::clamp(double(glm::dot(a, b)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(d) * 57.29577951308232);
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float angle = Angle(a, b);
    return glm::dot(glm::cross(a, b), axis) < 0 ? -angle : angle;
}

float SignedAngleUp(const Vec3& a, const Vec3& b) {
    float angle = Angle(a, b);
    // This is the y component of a x b alone. From forward to right it is 1, so the result is +90.
    float crossUp = a.z * b.x - a.x * b.z;
    return crossUp < 0 ? -angle : angle;
}

Vec3 InverseTransformPoint(const Vec3& p, const Quat& r, const Vec3& s, const Vec3& point) {
    // Undoes TransformPoint in reverse order: position, then rotation, then scale. An axis with
    // zero scale yields 0, since its original coordinate is lost.
    Vec3 local = glm::inverse(r) * (point - p);
    auto safeDiv = [](float v, float d) { return std::fabs(d) < 1e-12f ? 0.0f : v / d; };
    return Vec3(safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z));
}

Mat4 TRS(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns of the rotation equals rotation times scale, so a point is scaled before
    // it is turned.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

}  // namespace engine::math
