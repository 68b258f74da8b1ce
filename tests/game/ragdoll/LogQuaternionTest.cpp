/*
 * Checks the logarithm form of a rotation: building it from a quaternion, reading it back as an
 * angle and axis or as a quaternion, and its vector arithmetic. The stored vector is a quarter of
 * the angle long while reading back doubles the length, so a round trip halves the rotation.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "game/ragdoll/LogQuaternion.h"

#include <cmath>

using namespace game;
using engine::Quat;
using engine::Vec3;
using engine::math::AngleAxis;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
constexpr float kPi = 3.14159265f;
}  // namespace

TEST(LogQuaternion, LengthIsAQuarterOfTheAngleAlongTheAxis) {
    struct Case { float angle; Vec3 axis; Vec3 inner; };
    const Case cases[] = {
        {90, {0, 1, 0}, {0, kPi / 8, 0}},
        {180, {1, 0, 0}, {kPi / 4, 0, 0}},
        {270, {0, 1, 0}, {0, -kPi / 8, 0}},  // beyond 180: the shorter arc, the other way
        {0, {0, 0, 1}, {0, 0, 0}},
    };
    // 90 degrees are π/2, a quarter of which is π/8; 270 degrees are taken as -90 and give -π/8.
    for (const auto& c : cases) ExpectVec(LogQuaternion(AngleAxis(c.angle, c.axis)).inner, c.inner);
}

TEST(LogQuaternion, DegenerateInputsGiveTheIdentity) {
    ExpectVec(LogQuaternion(Quat(0, 0, 0, 0)).inner, Vec3(0));
    // Not normalised: scaled quaternions are the same rotation.
    Quat q = AngleAxis(60, Vec3(0, 0, 1));
    ExpectVec(LogQuaternion(Quat(3 * q.w, 3 * q.x, 3 * q.y, 3 * q.z)).inner, LogQuaternion(q).inner);
    // A w that rounding pushes past 1 must not turn into NaN.
    float theta = 1;
    Vec3 axis(1);
    // Angle and axis start at 1 so that the zeros checked below must have been written by the
    // call.
    LogQuaternion::QuaternionToThetaAxis(Quat(1.0000001f, 0, 0, 0), theta, axis);
    EXPECT_EQ(theta, 0);
    EXPECT_EQ(axis, Vec3(0));
}

TEST(LogQuaternion, AngleAxisAndQuaternionReadTwiceTheLength) {
    // The stored length is π/8; doubled it is π/4, hence 45 degrees and not 90.
    LogQuaternion l(AngleAxis(90, Vec3(0, 1, 0)));
    float angle = 0;
    Vec3 axis(0);
    l.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 45, 1e-4f);
    ExpectVec(axis, Vec3(0, 1, 0));
    EXPECT_LT(engine::math::Angle(l.ToQuaternion(), AngleAxis(45, Vec3(0, 1, 0))), 0.01f);
    // A zero vector has no direction, so the axis reads zero instead of the result of dividing by
    // its length.
    LogQuaternion zero;
    zero.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis, Vec3(0));
}

TEST(LogQuaternion, ArithmeticAndText) {
    LogQuaternion a;
    a.inner = Vec3(1, 2, 3);
    LogQuaternion b;
    b.inner = Vec3(0.5f, -1, 0);
    ExpectVec((a + b).inner, Vec3(1.5f, 1, 3));
    ExpectVec((a - b).inner, Vec3(0.5f, 3, 3));
    ExpectVec((a * 2).inner, Vec3(2, 4, 6));
    ExpectVec((2 * a).inner, Vec3(2, 4, 6));
    ExpectVec((a / 2).inner, Vec3(0.5f, 1, 1.5f));
    EXPECT_EQ(b.ToString(), "(0.5, -1, 0)");
}
