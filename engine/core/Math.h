#pragma once
// Vector and rotation helpers with the world's conventions: +y up, +z forward, +x right,
// angles in degrees, rotations as unit quaternions (glm::quat, w first in its constructor).
// Quaternion products follow the usual Hamilton rule, so AngleAxis(90, up) * forward == right.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float Epsilon = 1e-5f;

inline const Vec3 Zero{0, 0, 0};
inline const Vec3 One{1, 1, 1};
inline const Vec3 Up{0, 1, 0};
inline const Vec3 Forward{0, 0, 1};
inline const Vec3 Right{1, 0, 0};
inline const Quat Identity{1, 0, 0, 0};

/// Rotation of angleDeg degrees about axis (normalised here; a zero axis gives identity).
Quat AngleAxis(float angleDeg, const Vec3& axis);
/// Angle in degrees and unit axis of a rotation; the angle is in [0, 360).
void ToAngleAxis(const Quat& q, float& outAngleDeg, Vec3& outAxis);
/// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quat Euler(float xDeg, float yDeg, float zDeg);
inline Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
/// Euler angles (degrees, each in [0, 360)) that Euler() turns back into q.
Vec3 EulerAngles(const Quat& q);
/// Rotation whose forward (+z) axis points along forward and whose up leans to up.
/// A zero forward gives identity; an up parallel to forward picks another up.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
/// Rotation that turns direction from onto direction to along the shortest arc.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Spherical interpolation of rotations, t clamped to [0, 1], along the shorter arc.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation of vectors, t clamped: the direction turns along the great circle,
/// the length is interpolated linearly.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
/// Linear interpolation, t clamped to [0, 1].
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float Lerp(float a, float b, float t);
/// Angle between two rotations in degrees.
float Angle(const Quat& a, const Quat& b);
/// Unsigned angle between two vectors in degrees; 0 when either is (nearly) zero.
float Angle(const Vec3& a, const Vec3& b);
/// Signed angle about world up from a to b in degrees: the unsigned angle, negative when the
/// up component of a x b is negative. Rotating a by it about up gives b's direction.
float SignedAngleUp(const Vec3& a, const Vec3& b);
/// Signed angle from a to b about an arbitrary axis.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
/// (v.x, 0, v.z) normalised, or zero when its length is at most 1e-5.
Vec3 HorizontalDirection(const Vec3& v);
/// v / |v|, or zero when |v| is at most 1e-5.
Vec3 Normalized(const Vec3& v);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
/// Move towards target by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
/// The shortest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float currentDeg, float targetDeg);
/// True when every component is finite (inline: every force and velocity set checks it).
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// Pose transforms: position p, rotation r, scale s (applied scale, then rotation, then move).
inline Vec3 TransformPoint(const Vec3& p, const Quat& r, const Vec3& s, const Vec3& point) { return p + r * (s * point); }
Vec3 InverseTransformPoint(const Vec3& p, const Quat& r, const Vec3& s, const Vec3& point);
/// Directions ignore position and scale.
inline Vec3 TransformDirection(const Quat& r, const Vec3& dir) { return r * dir; }
inline Vec3 InverseTransformDirection(const Quat& r, const Vec3& dir) { return glm::inverse(r) * dir; }
/// A 4x4 matrix of a pose (column vectors, as glm).
Mat4 TRS(const Vec3& p, const Quat& r, const Vec3& s);

}  // namespace math
}  // namespace engine
