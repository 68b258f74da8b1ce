#include "game/gimmicks/ObjectMover.h"

#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using engine::Vec3;

namespace {

class ObjectMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene::SetActive(&scene);
        mover = scene.CreateGameObject("Mover")->AddComponent<game::ObjectMover>();
    }
    void TearDown() override { engine::Scene::SetActive(nullptr); }
    Vec3 Position() const { return mover->GetTransform()->Position(); }

    engine::Scene scene{"ObjectMoverTest"};
    game::ObjectMover* mover = nullptr;
};

}  // namespace

TEST_F(ObjectMoverTest, MovesAlongItsDirectionAndReportsTheVelocity) {
    mover->moveDirection = {0, 0, 2};  // normalised when used
    mover->speed = 3;
    mover->Move(0.5f);
    EXPECT_NEAR(Position().z, 1.5f, 1e-5);
    EXPECT_NEAR(mover->LastMoveVelocity().z, 3, 1e-5);
    EXPECT_EQ(mover->LastMoveVelocity().x, 0);
}

TEST_F(ObjectMoverTest, LoopTurnsBackAtTheEndsEvenWithinOneLongFrame) {
    mover->moveDirection = {1, 0, 0};
    mover->speed = 1;
    mover->loop = true;
    mover->moveDistance = 2;
    mover->Move(1.5f);
    EXPECT_NEAR(Position().x, 1.5f, 1e-5);
    mover->Move(1.0f);  // 0.5 out to the end, 0.5 back
    EXPECT_NEAR(Position().x, 1.5f, 1e-5);
    EXPECT_NEAR(mover->LastMoveVelocity().x, 0, 1e-5);
    mover->Move(1.0f);
    EXPECT_NEAR(Position().x, 0.5f, 1e-5);
    EXPECT_NEAR(mover->LastMoveVelocity().x, -1, 1e-5);
    mover->Move(5.0f);  // 0.5 home, 2 out, 2 back, 0.5 out
    EXPECT_NEAR(Position().x, 0.5f, 1e-4);
}

TEST_F(ObjectMoverTest, NoTimeOrNoDirectionMovesNothing) {
    mover->moveDirection = {0, 0, 0};
    mover->Move(1);
    mover->moveDirection = {1, 0, 0};
    mover->Move(0);
    mover->loop = true;
    mover->moveDistance = 0;
    mover->Move(-1);
    EXPECT_EQ(Position(), Vec3(0, 0, 0));
    EXPECT_EQ(mover->LastMoveVelocity(), Vec3(0, 0, 0));
}
