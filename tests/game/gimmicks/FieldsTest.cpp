// Force and gravity fields: what is inside is pushed or pulled, what is outside or has left is
// not, and a fixed step the world does not take adds nothing.
#include "LevelObjectFixture.h"

#include "game/gimmicks/ForceField.h"
#include "game/gimmicks/GravityField.h"

namespace gimmick_test {
namespace {

using engine::Vec3;

class FieldsTest : public LevelObjectTest {};

TEST_F(FieldsTest, ForceFieldAcceleratesWhatIsInsideAlike) {
    auto* field = AddVolume<game::ForceField>("Wind", {0, 0, 0}, {4, 4, 4});
    field->acceleration = {0, 0, 6};
    engine::Rigidbody* light = AddBall("Light", {-1, 0, -1}, 0.5f);
    engine::Rigidbody* heavy = AddBall("Heavy", {1, 0, -1}, 50);
    engine::Rigidbody* outside = AddBall("Outside", {0, 0, -8}, 1);
    Tick(60);  // half a second; the balls stay inside
    EXPECT_NEAR(light->Velocity().z, 3, 0.1);
    EXPECT_NEAR(heavy->Velocity().z, 3, 0.1);
    EXPECT_EQ(outside->Velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(field->Inside().Count(), 2);
}

TEST_F(FieldsTest, ForceFieldTurnsWithItsObjectAndStopsAtItsEdgeOrWhenOff) {
    auto* field = AddVolume<game::ForceField>("Fan", {0, 0, 0}, {2, 2, 2});
    field->acceleration = {0, 0, 20};
    field->GetTransform()->SetRotation(engine::math::AngleAxis(90, engine::math::Up));  // +z becomes +x
    EXPECT_NEAR(field->WorldAcceleration().x, 20, 1e-4);
    engine::Rigidbody* ball = AddBall("Ball", {0, 0, 0});
    Tick(120);  // blown out of the 1 m half-width within the first half second
    EXPECT_GT(ball->Position().x, 1.1f);
    EXPECT_EQ(field->Inside().Count(), 0);
    const float speed = ball->Velocity().x;
    Tick(30);
    EXPECT_FLOAT_EQ(ball->Velocity().x, speed) << "pushed after it left";

    field->Off();
    ball->SetVelocity({0, 0, 0});
    ball->GetTransform()->SetPosition({0, 0, 0});
    Tick(30);
    EXPECT_NEAR(glm::length(ball->Velocity()), 0, 1e-5);
}

TEST_F(FieldsTest, ForceFieldSkipsCharactersWhenToldTo) {
    auto* field = AddVolume<game::ForceField>("Wind", {0, 1, 0}, {6, 4, 6});
    field->acceleration = {0, 0, 6};
    field->affectCharacters = false;
    engine::GameObject* body = AddRagdoll({0, 0, 0});
    engine::Rigidbody* crate = AddBall("Crate", {2, 1, 2});
    Tick(30);
    EXPECT_GT(crate->Velocity().z, 1);
    for (game::ManPart* p : body->GetComponent<game::Man>()->EnumerateParts())
        EXPECT_LT(std::abs(p->Rigidbody()->Velocity().z), 0.2f) << p->GetGameObject()->Name();
}

// The engine's fixed step runs while the driver holds play still and the world is not stepped:
// the field must not pile those steps' forces into the next real one.
TEST_F(FieldsTest, FixedStepsWithoutAPhysicsStepAddNothing) {
    auto* field = AddVolume<game::ForceField>("Wind", {0, 0, 0}, {4, 4, 4});
    field->acceleration = {0, 0, 6};
    engine::Rigidbody* ball = AddBall("Ball", {0, 0, 0});
    Tick(1);  // the ball enters
    Tick(1);
    const float v = ball->Velocity().z;
    for (int i = 0; i < 20; ++i) scene.FixedUpdate();
    Step();
    EXPECT_NEAR(ball->Velocity().z - v, 6 * dt, 1e-4);
}

TEST_F(FieldsTest, GravityFieldHoldsWhatComesInAroundItsCentre) {
    auto* field = AddVolume<game::GravityField>("Well", {0, 3, 0}, {8, 8, 8});
    field->strength = 8;
    field->coreRadius = 0.5f;
    engine::Rigidbody* ball = AddBall("Ball", {2.5f, 3, 0});
    ball->SetUseGravity(true);
    ball->SetDrag(1);  // settles instead of orbiting for ever
    Tick(1200);
    EXPECT_LT(glm::length(ball->Position() - Vec3(0, 3, 0)), 0.6f) << "fell or flew out";
}

TEST_F(FieldsTest, GravityFieldPullFallsOffInsideItsCore) {
    auto* field = AddVolume<game::GravityField>("Well", {0, 0, 0}, {8, 8, 8});
    field->strength = 10;
    field->coreRadius = 1;
    struct Case {
        Vec3 point;
        Vec3 pull;
    };
    const Case cases[] = {
        {{3, 0, 0}, {-10, 0, 0}},   // outside the core: full strength, towards the centre
        {{0, -0.5f, 0}, {0, 5, 0}}, // half-way into the core: half
        {{0, 0, 0}, {0, 0, 0}},     // at the centre: none, not NaN
    };
    for (const Case& c : cases) {
        const Vec3 p = field->PullAt(c.point);
        EXPECT_NEAR(glm::length(p - c.pull), 0, 1e-4) << c.point.x << " " << c.point.y;
    }
    field->strength = -10;
    EXPECT_NEAR(field->PullAt({3, 0, 0}).x, 10, 1e-4) << "a negative strength pushes out";
}

}  // namespace
}  // namespace gimmick_test
