// Rotators spin or swing about their axis, scalers ease between their scales with their colliders
// rebuilt to the size, and a kinematic rotator sweeps what it turns into.
#include "LevelObjectFixture.h"

#include "game/gimmicks/Rotator.h"
#include "game/gimmicks/Scaler.h"

namespace gimmick_test {
namespace {

using engine::Vec3;

class RotatorScalerTest : public LevelObjectTest {};

// The first half checks a steady spin about a tilted local axis, the second a swing that reaches
// its angle on both sides of rest.
TEST_F(RotatorScalerTest, SpinsAboutItsLocalAxisOrSwingsWithinItsAngle) {
    auto* spinner = scene.CreateGameObject("Spinner", level->GetTransform())->AddComponent<game::Rotator>();
    spinner->GetTransform()->SetRotation(engine::math::AngleAxis(90, {1, 0, 0}));  // its up is world -z... its axis turns too
    spinner->axis = {0, 1, 0};
    spinner->degreesPerSecond = 90;
    // Taken before turning. A spin about the world's up would move this vector, a spin about the
    // local one leaves it alone.
    const Vec3 axisWorld = spinner->GetTransform()->Up();
    spinner->Turn(1);
    EXPECT_NEAR(spinner->Angle(), 90, 1e-3);
    EXPECT_NEAR(glm::length(spinner->GetTransform()->Up() - axisWorld), 0, 1e-5) << "the axis stays put";
    // 90 + 3.5 * 90 = 405, which wraps to 45.
    spinner->Turn(3.5f);
    EXPECT_NEAR(spinner->Angle(), 45, 1e-3) << "wrapped past a full turn";

    auto* swing = scene.CreateGameObject("Swing", level->GetTransform())->AddComponent<game::Rotator>();
    swing->axis = {0, 0, 1};
    swing->swingDegrees = 30;
    swing->swingSeconds = 2;
    float lo = 0, hi = 0;
    // Four seconds in steps of 0.01 s, fine enough to sample the swing close to both of its
    // extremes.
    for (int i = 0; i < 400; ++i) {
        swing->Turn(0.01f);
        lo = std::min(lo, swing->Angle());
        hi = std::max(hi, swing->Angle());
    }
    EXPECT_NEAR(hi, 30, 0.1);
    EXPECT_NEAR(lo, -30, 0.1);
    swing->StopRotating();
    const float held = swing->Angle();
    swing->Turn(0.3f);
    // Compared exactly, since a stopped rotator must not change its angle at all.
    EXPECT_EQ(swing->Angle(), held);
}

TEST_F(RotatorScalerTest, AKinematicSweeperPushesABall) {
    engine::GameObject* bar = AddKinematicBox("Bar", {0, 0, 0}, {6, 0.4f, 0.4f});
    auto* r = bar->AddComponent<game::Rotator>();
    r->degreesPerSecond = 90;
    // The ball starts 0.2 m clear of the bar's face and has no gravity, so any speed it gains
    // comes from being hit.
    engine::Rigidbody* ball = AddBall("Ball", {2, 0, -0.6f}, 1, 0.2f);  // just ahead of the bar's turn (+x turns to -z)
    Tick(120);
    EXPECT_GT(glm::length(ball->Velocity()), 0.5f) << "swept along";
}

TEST_F(RotatorScalerTest, ScalerPulsesBetweenItsScalesAndResizesItsCollider) {
    engine::GameObject* pillar = scene.CreateGameObject("Pillar", level->GetTransform());
    auto* box = pillar->AddComponent<engine::BoxCollider>();
    box->SetSize({1, 1, 1});
    auto* s = pillar->AddComponent<game::Scaler>();
    s->minScale = {1, 1, 1};
    s->maxScale = {3, 1, 3};
    s->periodSeconds = 2;
    struct Case {
        float advance;
        float blend;
    };
    // A period of 2 s is there and back, so each way takes 1 s. The steps go halfway, to max,
    // halfway, back to min, then in one step to max again.
    const Case cases[] = {{0.5f, 0.5f}, {0.5f, 1}, {0.5f, 0.5f}, {0.5f, 0}, {1.0f, 1}};
    for (const Case& c : cases) {
        s->Advance(c.advance);
        EXPECT_NEAR(s->Blend(), c.blend, 1e-4);
        EXPECT_NEAR(pillar->GetTransform()->LocalScale().x, 1 + 2 * c.blend, 1e-4);
    }
    // The bounds are read after a physics step, with the blend at 1 and so a scale of 3.
    Step();
    EXPECT_NEAR(box->Bounds().Size().x, 3, 0.05) << "the shape follows the scale";
}

TEST_F(RotatorScalerTest, ScalerWithoutPulseEasesToTheChosenEndAndStays) {
    auto* s = scene.CreateGameObject("Bridge", level->GetTransform())->AddComponent<game::Scaler>();
    s->pulse = false;
    s->periodSeconds = 2;  // one way in 1 s
    s->minScale = {0.1f, 1, 1};
    s->maxScale = {1, 1, 1};
    s->Advance(0.5f);
    EXPECT_NEAR(s->GetTransform()->LocalScale().x, 0.1f, 1e-5) << "applied at once, resting at min";
    s->Grow();
    s->Advance(0.5f);
    EXPECT_NEAR(s->Blend(), 0.5f, 1e-5);
    // Far longer than the 0.5 s still needed, so the blend has to stop at 1.
    s->Advance(5);
    EXPECT_NEAR(s->GetTransform()->LocalScale().x, 1, 1e-5);
    s->Shrink();
    s->Advance(0.25f);
    // Shrinking starts from the current blend: 1 - 0.25 s / 1 s = 0.75.
    EXPECT_NEAR(s->Blend(), 0.75f, 1e-5);
    s->periodSeconds = 0;
    s->Advance(1);
    // A blend rate worked out from a period of 0 would divide by zero, so the blend has to stay
    // where it was.
    EXPECT_NEAR(s->Blend(), 0.75f, 1e-5) << "a period of 0 holds it";
}

}  // namespace
}  // namespace gimmick_test
