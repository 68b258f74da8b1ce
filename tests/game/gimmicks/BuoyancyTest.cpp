// Water: a crate floats at its depth, a ragdoll wades on the bottom, motion in the water is
// dragged, and a fall into it splashes.
#include "LevelObjectFixture.h"

#include "game/gimmicks/Buoyancy.h"

namespace gimmick_test {
namespace {

using engine::Vec3;

// The pool fills y -3 to 0 and the floor's top lies at y = -3, so a body that sinks comes to rest
// inside the water. The floor is 40 m wide against the pool's 10, so whatever drifts out sideways
// still has ground below it.
class BuoyancyTest : public LevelObjectTest {
protected:
    /// A pool 10 x 3 x 10 m whose surface is at y = 0, with a floor under it.
    game::Buoyancy* AddPool() {
        engine::GameObject* floor = scene.CreateGameObject("Floor", level->GetTransform());
        floor->GetTransform()->SetPosition({0, -3.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        floor->AddComponent<game::Ground>();
        return AddVolume<game::Buoyancy>("Water", {0, -1.5f, 0}, {10, 3, 10});
    }
};

// The fraction is the part of the span below the surface, kept within 0 to 1: from -1 to 1 with
// the surface at 0.5, it is 1.5 / 2 = 0.75. A span without height would divide zero by zero, so it
// counts as wholly in or wholly out.
TEST_F(BuoyancyTest, SubmergedFractionOfASpan) {
    struct Case {
        float bottom, top, surface, fraction;
    };
    const Case cases[] = {
        {-1, 1, 0, 0.5f},  {1, 2, 0, 0},     {-3, -2, 0, 1},
        {-1, 0, 0, 1},     {-1, 1, 0.5f, 0.75f},
        {0, 0, 1, 1},      {0, 0, -1, 0},  // no height: in or out
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::Buoyancy::SubmergedFraction(c.bottom, c.top, c.surface), c.fraction)
            << c.bottom << " " << c.top << " " << c.surface;
}

TEST_F(BuoyancyTest, ACrateFloatsAtTheDepthOfItsDensity) {
    game::Buoyancy* water = AddPool();
    // Density acts relative to the floating body: this 20 kg crate of 1 cubic metre rests half
    // under at 2. Its centre then lies level with the surface, and eight seconds let the bobbing
    // from the drop die down.
    water->density = 2;  // half under water at rest
    engine::Rigidbody* crate = AddCrate("Crate", {0, 1.5f, 0}, {1, 1, 1}, 20);
    Tick(120 * 8);
    EXPECT_NEAR(water->SurfaceHeight(), 0, 1e-4);
    EXPECT_NEAR(crate->Position().y, 0, 0.1) << "its centre rides at the surface";
    EXPECT_LT(glm::length(crate->Velocity()), 0.1f);
}

TEST_F(BuoyancyTest, ARagdollWadesOnTheBottomWhileACrateFloats) {
    AddPool();
    engine::GameObject* body = AddRagdoll({0, -2.0f, 0});
    for (game::ManPart* p : body->GetComponent<game::Man>()->EnumerateParts()) p->Rigidbody()->SetUseGravity(true);
    engine::Rigidbody* crate = AddCrate("Crate", {3, -2.0f, 3}, {0.6f, 0.6f, 0.6f}, 10);
    Tick(120 * 6);
    const game::ManPart* hips = body->GetComponent<game::Man>()->Parts().Hips();
    EXPECT_LT(hips->GetTransform()->Position().y, -2.0f) << "a limp ragdoll sinks";
    // Half the crate's height is 0.3 m, so a centre above -0.3 means its top has broken the
    // surface.
    EXPECT_GT(crate->Position().y, -0.3f) << "the crate came up";
}

TEST_F(BuoyancyTest, WaterDragsWhatMovesThroughIt) {
    game::Buoyancy* water = AddPool();
    water->density = 0;  // drag alone
    water->drag = 2;
    engine::Rigidbody* wet = AddBall("Wet", {-3, -1.5f, 0});
    engine::Rigidbody* dry = AddBall("Dry", {-3, 3, 0});
    wet->SetVelocity({4, 0, 0});
    dry->SetVelocity({4, 0, 0});
    Tick(60);
    EXPECT_NEAR(dry->Velocity().x, 4, 1e-3);
    // Each step divides the speed by 1 + drag * dt, which can shrink it but never turn it round.
    // Of the 60 steps the first only registers the entry, so 59 divide: 4 m/s falls to about 1.5.
    EXPECT_NEAR(wet->Velocity().x, 4 * std::pow(1 / (1 + 2 * dt), 59), 0.05) << "one step to enter, then 2 /s";
    EXPECT_GT(wet->Velocity().x, 0) << "drag never reverses";
}

TEST_F(BuoyancyTest, AFallIntoTheWaterSplashesAGentleEntryDoesNot) {
    game::Buoyancy* water = AddPool();
    water->splashSpeed = 2;
    int splashes = 0;
    water->onSplash.Connect(level, std::function<void()>([&] { ++splashes; }));
    // With gravity at 9.81, a fall of 0.15 m gives about 1.7 m/s, under the splash speed of 2; the
    // 2 m drop below gives about 6.
    engine::Rigidbody* gentle = AddBall("Gentle", {4, 0.15f, 4});
    gentle->SetUseGravity(true);
    Tick(30);
    EXPECT_EQ(splashes, 0);
    engine::Rigidbody* dropped = AddBall("Dropped", {-4, 2, -4});
    dropped->SetUseGravity(true);
    Tick(120);
    EXPECT_EQ(splashes, 1);
}

}  // namespace
}  // namespace gimmick_test
