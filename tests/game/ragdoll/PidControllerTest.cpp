#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "game/ragdoll/PidController1.h"
#include "game/ragdoll/PidController2.h"
#include "game/ragdoll/PidController3.h"
#include "game/ragdoll/PidControllerQ.h"

#include <map>
#include <string>

using namespace game;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::math::AngleAxis;

namespace {

PidSettings Gains(float kp, float ki, float kd) {
    PidSettings s;
    s.kp = kp;
    s.ki = ki;
    s.kd = kd;
    return s;
}

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(PidSettings, ReflectListsTheAuthoredFieldsInOrder) {
    PidSettings s = Gains(1, 2, 3);
    std::vector<std::pair<std::string, float>> seen;
    auto visit = [&](const char* name, float& v) { seen.emplace_back(name, v); };
    s.Reflect(visit);
    std::vector<std::pair<std::string, float>> expected{{"kp", 1.f}, {"ki", 2.f}, {"kd", 3.f}};
    EXPECT_EQ(seen, expected);
}

TEST(PidController, FirstStepUsesZeroPreviousErrorThenIntegratesByTrapezoid) {
    PidController1 pid(Gains(2, 3, 0.5f));
    // e = 4: out = 2*4 + 3*0 + 0.5*(4-0)/0.1; the integral becomes 4*0.5*0.1.
    EXPECT_NEAR(pid.Update(1, 5, 0.1f), 8 + 20, 1e-4f);
    EXPECT_NEAR(pid.ErrorSum(), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(pid.PrevError(), 4);
    // e = 2: out = 2*2 + 3*0.2 (integral before this step) + 0.5*(2-4)/0.1.
    EXPECT_NEAR(pid.Update(3, 5, 0.1f), 4 + 0.6f - 10, 1e-4f);
    EXPECT_NEAR(pid.ErrorSum(), 0.2f + 0.3f, 1e-6f);
}

TEST(PidController, ZeroStepAddsNoIntegralAndSkipsTheDerivative) {
    PidController1 pid(Gains(2, 3, 100));
    pid.Update(0, 1, 0.5f);  // integral 0.25
    EXPECT_NEAR(pid.Update(0, 4, 0), 2 * 4 + 3 * 0.25f, 1e-5f);
    EXPECT_NEAR(pid.ErrorSum(), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(pid.PrevError(), 4);
}

TEST(PidController, KeepsItsOwnGainsAndResetsItsErrors) {
    PidSettings source = Gains(1, 1, 1);
    PidController1 pid(source);
    source.kp = 100;
    EXPECT_FLOAT_EQ(pid.Settings().kp, 1);
    pid.Update(0, 2, 1);
    pid.ResetError();
    EXPECT_FLOAT_EQ(pid.ErrorSum(), 0);
    EXPECT_FLOAT_EQ(pid.PrevError(), 0);
    // After a reset the next step behaves as a first step again: 1*2 + 0 + 1*2/1.
    EXPECT_FLOAT_EQ(pid.Update(0, 2, 1), 4);
    pid.SetSettings(source);
    EXPECT_FLOAT_EQ(pid.Settings().kp, 100);
}

TEST(PidController, VectorControllersWorkPerComponent) {
    PidController2 pid2(Gains(1, 0, 1));
    Vec2 out2 = pid2.Update(Vec2(1, 1), Vec2(2, -1), 0.5f);
    EXPECT_FLOAT_EQ(out2.x, 1 + 2);
    EXPECT_FLOAT_EQ(out2.y, -2 - 4);
    PidController3 pid3(Gains(2, 1, 0));
    EXPECT_EQ(pid3.ErrorSum(), Vec3(0));
    pid3.Update(Vec3(0), Vec3(1, 2, 3), 1);
    ExpectVec(pid3.ErrorSum(), Vec3(0.5f, 1, 1.5f));
    ExpectVec(pid3.Update(Vec3(0), Vec3(1, 2, 3), 1), Vec3(2.5f, 5, 7.5f));
}

TEST(PidControllerQ, NoErrorGivesZero) {
    PidControllerQ pid(Gains(5, 5, 5));
    Quat q = AngleAxis(37, Vec3(1, 2, 3));
    EXPECT_EQ(pid.Update(q, q, 0.02f), Vec3(0));
    EXPECT_EQ(pid.Update(engine::math::Identity, engine::math::Identity, 0.02f), Vec3(0));
}

TEST(PidControllerQ, ErrorIsTheWorldRotationFromNowToTarget) {
    PidControllerQ pid(Gains(1, 0, 0));
    // The output length is twice the log length in degrees: a 90 degree error reads as 45.
    ExpectVec(pid.Update(engine::math::Identity, AngleAxis(90, engine::math::Up), 0.02f), Vec3(0, 45, 0));
    // target * inverse(now): from 30 degrees about x to a further 90 about world up.
    Quat now = AngleAxis(30, engine::math::Right);
    Quat target = AngleAxis(90, engine::math::Up) * now;
    ExpectVec(pid.Update(now, target, 0.02f), Vec3(0, 45, 0));
}

TEST(PidControllerQ, TakesTheShorterArc) {
    PidControllerQ pid(Gains(1, 0, 0));
    // 270 degrees about up is reached by turning 90 the other way.
    ExpectVec(pid.Update(engine::math::Identity, AngleAxis(270, engine::math::Up), 0.02f), Vec3(0, -45, 0));
    // The negated quaternion is the same rotation and gives the same correction.
    Quat q = AngleAxis(270, engine::math::Up);
    ExpectVec(pid.Update(engine::math::Identity, Quat(-q.w, -q.x, -q.y, -q.z), 0.02f), Vec3(0, -45, 0));
}

TEST(PidControllerQ, IntegratesAndDifferentiatesInLogSpace) {
    PidControllerQ pid(Gains(0, 0, 1));
    Quat target = AngleAxis(90, engine::math::Up);
    // kd * e / dt with e of log length pi/8: output 2 * (pi/8) / 0.5 rad = 90 degrees.
    ExpectVec(pid.Update(engine::math::Identity, target, 0.5f), Vec3(0, 90, 0), 1e-2f);
    ExpectVec(pid.ErrorSum().inner, Vec3(0, 3.14159265f / 8 * 0.25f, 0), 1e-5f);
    pid.ResetError();
    EXPECT_EQ(pid.ErrorSum().inner, Vec3(0));
    EXPECT_EQ(pid.PrevError().inner, Vec3(0));
}
