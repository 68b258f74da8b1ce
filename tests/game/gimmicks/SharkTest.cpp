// The shark swims its path, turns to chase a character wading in its water, and bites what its
// mouth reaches through area damage, once per interval; loose crates it leaves alone.
#include "LevelObjectFixture.h"

#include "game/gimmicks/Buoyancy.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/gimmicks/Shark.h"

namespace gimmick_test {
namespace {

using engine::Vec3;

class SharkTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        water = AddVolume<game::Buoyancy>("Water", {0, -1, 0}, {20, 2, 20});
        engine::GameObject* g = AddKinematicBox("Shark", {-6, -1, -6}, {0.6f, 0.6f, 2});
        mover = g->AddComponent<game::ObjectMover>();
        mover->waypoints = {{12, 0, 0}, {12, 0, 12}, {0, 0, 12}};
        mover->loop = true;
        mover->speed = 2;
        mover->faceTravel = true;
        mover->turnSpeed = 360;
        shark = g->AddComponent<game::Shark>();
        shark->water = water;
        shark->biteInterval = 1;
    }
    game::Buoyancy* water = nullptr;
    game::ObjectMover* mover = nullptr;
    game::Shark* shark = nullptr;
};

TEST_F(SharkTest, PatrolsItsPathFacingItsWay) {
    Tick(240);  // 4 m along the first leg (+x)
    EXPECT_NEAR(shark->GetTransform()->Position().x, -2, 0.05);
    EXPECT_NEAR(glm::dot(shark->GetTransform()->Forward(), Vec3(1, 0, 0)), 1, 1e-3);
    EXPECT_FALSE(shark->IsChasing());
    EXPECT_EQ(shark->BiteCount(), 0);
}

TEST_F(SharkTest, ChasesAWaderBitesOncePerIntervalAndGoesBackToItsPath) {
    engine::GameObject* man = AddRagdoll({-2, -1.2f, -2});
    game::ManPart* hips = man->GetComponent<game::Man>()->Parts().Hips();
    Tick(2);
    EXPECT_TRUE(shark->IsChasing());
    EXPECT_FALSE(mover->IsMoving());
    float firstBite = -1;
    for (int i = 0; i < 600; ++i) {
        // Hold the wader where it is, so the shark keeps reaching it.
        for (game::ManPart* p : man->GetComponent<game::Man>()->EnumerateParts()) p->Rigidbody()->SetVelocity({0, 0, 0});
        Tick();
        if (firstBite < 0 && shark->BiteCount() == 1) firstBite = float(i) * dt;
    }
    ASSERT_GE(firstBite, 0) << "never reached";
    // Bites every second from the first one while the prey stays at its mouth.
    const int expected = 1 + int((5.0f - firstBite) / shark->biteInterval);
    EXPECT_NEAR(shark->BiteCount(), expected, 1);
    EXPECT_LT(glm::length(engine::math::HorizontalDirection(hips->GetTransform()->Position() - shark->MouthPosition())), 1.5f);

    engine::DestroyImmediate(man);
    Tick(2);
    EXPECT_FALSE(shark->IsChasing());
    EXPECT_TRUE(mover->IsMoving()) << "back on its path";
}

TEST_F(SharkTest, ABiteThrowsTheWaderAwayFromTheMouthAndSparesCrates) {
    engine::Rigidbody* crate = AddBall("Crate", shark->MouthPosition(), 2, 0.3f);
    EXPECT_FALSE(shark->TryBite());
    EXPECT_EQ(glm::length(crate->Velocity()), 0);
    engine::DestroyImmediate(crate->GetGameObject());

    engine::GameObject* man = AddRagdoll(shark->MouthPosition() + Vec3(0, -0.9f, 0.6f));
    Step();
    ASSERT_TRUE(shark->TryBite());
    EXPECT_FALSE(shark->TryBite()) << "waits its interval";
    Step();
    const game::ManPart* hips = man->GetComponent<game::Man>()->Parts().Hips();
    EXPECT_GT(glm::dot(hips->Rigidbody()->Velocity(), shark->GetTransform()->Forward()), 0.5f);
}

}  // namespace
}  // namespace gimmick_test
