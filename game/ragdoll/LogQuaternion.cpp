/*
 * Converts between quaternions and the log vector. The constructor normalises its input, takes the
 * half-angle and axis from QuaternionToThetaAxis and stores the axis scaled by half of that angle.
 */
#include "game/ragdoll/LogQuaternion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
// Smallest positive float: a non-negative value below it can only be zero, so these tests catch
// exact zeros alone.
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kRad2Deg = 57.29578f;
constexpr float kAxisEpsilon = 1e-5f;
}  // namespace

LogQuaternion::LogQuaternion(const engine::Quat& q) {
    engine::Quat u = q;
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n < kSmallest) {
        u = engine::Quat(1, 0, 0, 0);
    } else {
        u = engine::Quat(q.w / n, q.x / n, q.y / n, q.z / n);
    }
    float theta = 0;
    engine::Vec3 axis(0);
    QuaternionToThetaAxis(u, theta, axis);
    inner = axis * (theta * 0.5f);
}

void LogQuaternion::QuaternionToThetaAxis(const engine::Quat& q, float& outTheta, engine::Vec3& outAxis) {
    // Rounding can leave w of a normalised quaternion a hair outside [-1, 1]; acos would give NaN.
    outTheta = std::acos(std::clamp(q.w, -1.0f, 1.0f));
    if (outTheta < kSmallest) {
        outTheta = 0;
        outAxis = engine::Vec3(0);
        return;
    }
    // A negative w moves theta below zero while the axis keeps its sign, which flips the product
    // to the shorter arc: w = -0.5 gives 2.094, then -1.047.
    if (outTheta > kHalfPi) outTheta -= kPi;
    if (outTheta < -kHalfPi) outTheta += kPi;
    engine::Vec3 v(q.x, q.y, q.z);
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Too short a vector part has no reliable direction, so the axis becomes zero instead of
    // amplified rounding noise.
    outAxis = len > kAxisEpsilon ? v / len : engine::Vec3(0);
}

void LogQuaternion::ToAngleAxis(float& outAngle, engine::Vec3& outAxis) const {
    float len = std::sqrt(inner.x * inner.x + inner.y * inner.y + inner.z * inner.z);
    float r = len * kRad2Deg;
    outAngle = 2 * r;
    if (r < kSmallest) {
        outAxis = engine::Vec3(0);
    } else {
        // The angle is still reported when the axis is dropped for being too short.
        outAxis = len > kAxisEpsilon ? inner / len : engine::Vec3(0);
    }
}

engine::Quat LogQuaternion::ToQuaternion() const {
    float angle = 0;
    engine::Vec3 axis(0);
    ToAngleAxis(angle, axis);
    return engine::math::AngleAxis(angle, axis);
}

std::string LogQuaternion::ToString() const { return fmt::format("({}, {}, {})", inner.x, inner.y, inner.z); }

}  // namespace game
