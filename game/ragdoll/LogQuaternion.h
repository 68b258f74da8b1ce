#pragma once
// A rotation in the logarithm space of unit quaternions, where errors can be added, scaled and
// integrated like vectors. The stored length is a quarter of the rotation angle in radians, and
// a quaternion with negative w is taken along the shorter arc.
#include "engine/core/Math.h"

#include <string>

namespace game {

/// Logarithm of a unit quaternion: direction is the axis, length a quarter of the angle (radians).
class LogQuaternion {
public:
    /// The log vector; zero is the identity rotation.
    engine::Vec3 inner{0, 0, 0};

    /// The identity rotation.
    LogQuaternion() = default;
    /// From a rotation; it is normalised first and a zero quaternion counts as the identity.
    explicit LogQuaternion(const engine::Quat& q);

    /// Angle in degrees (twice the stored length) and unit axis; zero axis for the identity.
    void ToAngleAxis(float& outAngle, engine::Vec3& outAxis) const;
    /// The rotation of ToAngleAxis's angle about its axis.
    engine::Quat ToQuaternion() const;
    /// Half-angle theta in radians, kept in [-pi/2, pi/2], and unit axis of a unit quaternion.
    static void QuaternionToThetaAxis(const engine::Quat& q, float& outTheta, engine::Vec3& outAxis);
    /// "(x, y, z)" of the log vector.
    std::string ToString() const;

    /// Component-wise sum.
    friend LogQuaternion operator+(const LogQuaternion& a, const LogQuaternion& b) { return FromInner(a.inner + b.inner); }
    /// Component-wise difference.
    friend LogQuaternion operator-(const LogQuaternion& a, const LogQuaternion& b) { return FromInner(a.inner - b.inner); }
    /// Scaled by a factor.
    friend LogQuaternion operator*(const LogQuaternion& a, float s) { return FromInner(a.inner * s); }
    /// Scaled by a factor.
    friend LogQuaternion operator*(float s, const LogQuaternion& a) { return FromInner(a.inner * s); }
    /// Divided by a factor.
    friend LogQuaternion operator/(const LogQuaternion& a, float s) { return FromInner(a.inner / s); }

private:
    static LogQuaternion FromInner(const engine::Vec3& v) {
        LogQuaternion r;
        r.inner = v;
        return r;
    }
};

}  // namespace game
