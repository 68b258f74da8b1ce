/*
 * Checks the vector and rotation helpers against results worked out by hand. The cases fix the
 * conventions the helpers share: right, up and forward are +x, +y and +z, angles are in degrees,
 * and a positive turn about up takes forward to the right. Rotations are judged by where they
 * carry a vector or by the angle between two of them, not by their raw components. Zero, parallel
 * and opposite inputs appear as well, since they leave a direction or an axis undefined.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;
using namespace engine::math;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(Math, AngleAxisTurnsForwardToTheRightAboutUp) {
    struct Case { float angle; Vec3 axis; Vec3 in; Vec3 out; };
    const Case cases[] = {
        {90, Up, Forward, Right},
        {-90, Up, Forward, -Right},
        {90, Right, Forward, -Up},      // pitching forward by +90 about x points it down
        {90, Forward, Right, Up},       // rolling about z carries right onto up
        {180, Up, Right, -Right},
        {0, Up, Vec3(1, 2, 3), Vec3(1, 2, 3)},
        {45, Vec3(0, 5, 0), Forward, Vec3(0.70710678f, 0, 0.70710678f)},  // axis is normalised
    };
    for (const auto& c : cases) ExpectVec(AngleAxis(c.angle, c.axis) * c.in, c.out);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // z 90 carries right to up; x 90 then carries up to forward; y 90 carries forward to right.
    ExpectVec(Euler(90, 90, 90) * Right, Right);
    ExpectVec(Euler(0, 90, 0) * Forward, Right);
    ExpectVec(Euler(90, 0, 0) * Forward, -Up);
    ExpectVec(Euler(0, 0, 90) * Right, Up);
    // A positive x tips forward down: y = -sin 30 = -0.5 and z = cos 30 = 0.866.
    ExpectVec(Euler(30, 0, 0) * Forward, Vec3(0, -0.5f, 0.8660254f));
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {80, 200, 350}, {0, 0, 0}, {300, 45, 10}, {89, 10, 0}};
    // The rotations are compared, not the angles, as other angles can describe the same turn. x =
    // 89 lies close to 90, where y and z turn about the same axis.
    for (const auto& e : cases) {
        Quat q = Euler(e);
        Quat back = Euler(EulerAngles(q));
        EXPECT_LT(Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    ExpectVec(EulerAngles(Euler(10, 20, 30)), Vec3(10, 20, 30), 1e-3f);
}

TEST(Math, LookRotation) {
    ExpectVec(LookRotation(Right) * Forward, Right);
    ExpectVec(LookRotation(Right) * Up, Up);
    ExpectVec(LookRotation(-Forward) * Right, -Right);
    ExpectVec(LookRotation(Vec3(0, 0, 2), Right) * Up, Right);
    // Zero forward keeps identity; up parallel to forward still gives a valid rotation.
    ExpectVec(LookRotation(Zero) * Forward, Forward);
    ExpectVec(LookRotation(Up) * Forward, Up);
    ExpectVec(LookRotation(Vec3(1, 1, 0)) * Forward, Normalized(Vec3(1, 1, 0)));
}

TEST(Math, SlerpOfRotationsClampsAndTakesTheShortArc) {
    Quat a = Identity, b = AngleAxis(90, Up);
    EXPECT_NEAR(Angle(Slerp(a, b, 0.5f), AngleAxis(45, Up)), 0, 0.01f);
    // t is clamped to 0..1, so 2 gives b and -1 gives a.
    EXPECT_NEAR(Angle(Slerp(a, b, 2.0f), b), 0, 0.01f);
    EXPECT_NEAR(Angle(Slerp(a, b, -1.0f), a), 0, 0.01f);
    // -b is the same rotation: the half-way point is still 45 degrees, not 135.
    EXPECT_NEAR(Angle(Slerp(a, -b, 0.5f), AngleAxis(45, Up)), 0, 0.01f);
}

TEST(Math, SlerpOfVectorsTurnsDirectionAndLerpsLength) {
    // Half-way in direction is 45 degrees, half-way in length from 1 to 3 is 2.
    ExpectVec(Slerp(Forward, Right * 3.0f, 0.5f), Vec3(0.70710678f, 0, 0.70710678f) * 2.0f);
    ExpectVec(Slerp(Forward, Right, 1.5f), Right);
    ExpectVec(Slerp(Forward, Right, -0.5f), Forward);
    ExpectVec(Slerp(Forward, Forward * 3.0f, 0.5f), Forward * 2.0f);
    // A zero vector has no direction, so the other one's is used and only the length runs, from 0
    // to 1: 0.25 at t = 0.25.
    ExpectVec(Slerp(Zero, Right, 0.25f), Right * 0.25f);
    Vec3 half = Slerp(Forward, -Forward, 0.5f);  // opposite: some perpendicular of length 1
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(half, Forward), 0.0f, 1e-4f);
}

TEST(Math, AnglesUnsignedAndSignedAboutUp) {
    struct Case { Vec3 a, b; float unsignedDeg, signedDeg; };
    // For opposite directions the signed angle is +180, not -180. The lengths of the two 1e-9
    // vectors multiply to 1e-18, so they count as having no direction.
    const Case cases[] = {
        {Forward, Right, 90, 90},
        {Forward, -Right, 90, -90},
        {Right, Forward, 90, -90},
        {Forward, -Forward, 180, 180},
        {Forward, Vec3(1, 0, 1), 45, 45},
        {Forward, Zero, 0, 0},
        {Vec3(1e-9f, 0, 0), Vec3(0, 0, 1e-9f), 0, 0},  // below the 1e-15 length product
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Angle(c.a, c.b), c.unsignedDeg, 1e-3f);
        EXPECT_NEAR(SignedAngleUp(c.a, c.b), c.signedDeg, 1e-3f);
    }
    // Rotating a by the signed angle about up gives b's direction.
    Vec3 a = Normalized(Vec3(0.3f, 0, 1)), b = Normalized(Vec3(-2, 0, -1));
    ExpectVec(AngleAxis(SignedAngleUp(a, b), Up) * a, b);
}

TEST(Math, HorizontalDirection) {
    // y is dropped, then (3, 0, 4) is divided by its length 5.
    ExpectVec(HorizontalDirection(Vec3(3, 7, 4)), Vec3(0.6f, 0, 0.8f));
    ExpectVec(HorizontalDirection(Vec3(0, 5, 0)), Zero);
    ExpectVec(HorizontalDirection(Vec3(1e-6f, 0, 0)), Zero);
}

TEST(Math, PointAndDirectionTransforms) {
    Vec3 p(1, 2, 3), s(2, 2, 2);
    Quat r = AngleAxis(90, Up);
    // Scale first, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
    // (3, 2, 3).
    ExpectVec(TransformPoint(p, r, s, Forward), Vec3(3, 2, 3));
    ExpectVec(InverseTransformPoint(p, r, s, Vec3(3, 2, 3)), Forward);
    ExpectVec(TransformDirection(r, Forward), Right);
    ExpectVec(InverseTransformDirection(r, Right), Forward);
    Mat4 m = TRS(p, r, s);
    ExpectVec(Vec3(m * Vec4(Forward, 1)), Vec3(3, 2, 3));
}

TEST(Math, FromToRotationAndDeltaAngle) {
    ExpectVec(FromToRotation(Forward, Up) * Forward, Up);
    // Opposite directions fit many axes, so only where forward ends up is checked.
    ExpectVec(FromToRotation(Forward, -Forward) * Forward, -Forward);
    // 10 - 350 = -340, and a full turn more is 20, the shorter way round. Exactly half a turn
    // comes out as +180.
    EXPECT_NEAR(DeltaAngle(350, 10), 20, 1e-4f);
    EXPECT_NEAR(DeltaAngle(10, 350), -20, 1e-4f);
    EXPECT_NEAR(DeltaAngle(0, 180), 180, 1e-4f);
}
