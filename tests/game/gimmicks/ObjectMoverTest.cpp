/*
 * Checks a mover that travels along a direction or through waypoints, mostly by calling Move with
 * chosen times and comparing position, reported velocity and moving state with hand-worked values.
 * Move must use up its whole time even when a turn or a wait falls inside it, so many cases cross
 * such a point in one call. Only the last test goes through FixedUpdate, which depends on the
 * fixed time step and on the physics world having advanced.
 */
#include "game/gimmicks/ObjectMover.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include <gtest/gtest.h>

using engine::Vec3;

namespace {

class ObjectMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene::SetActive(&scene);
        mover = scene.CreateGameObject("Mover")->AddComponent<game::ObjectMover>();
    }
    // The scene is a member and dies after TearDown, so the active pointer is cleared first and
    // cannot outlive it.
    void TearDown() override { engine::Scene::SetActive(nullptr); }
    Vec3 Position() const { return mover->GetTransform()->Position(); }

    engine::Scene scene{"ObjectMoverTest"};
    // Owned by the scene through its game object; the fixture only borrows it.
    game::ObjectMover* mover = nullptr;
};

}  // namespace

// 3 m/s for 0.5 s is 1.5 m. Using the direction without normalising it would give 3 m.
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
    // The velocity is the net displacement over the time, so going out and back by the same amount
    // reports 0.
    EXPECT_NEAR(mover->LastMoveVelocity().x, 0, 1e-5);
    mover->Move(1.0f);
    EXPECT_NEAR(Position().x, 0.5f, 1e-5);
    EXPECT_NEAR(mover->LastMoveVelocity().x, -1, 1e-5);
    mover->Move(5.0f);  // 0.5 home, 2 out, 2 back, 0.5 out
    EXPECT_NEAR(Position().x, 0.5f, 1e-4);
}

// Covers a zero direction, a zero time, and a negative time with a loop of no length. The exact
// comparisons would also fail on a NaN from normalising or dividing by zero.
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

// Waypoints are offsets from where the mover starts, so {2, 0, 0} means (12, 0, 0) here. The
// looped path is 2 + 2 + 2.83 = 6.83 m long at 1 m/s, so after 7.5 s the mover is 0.67 m into its
// second round.
TEST_F(ObjectMoverTest, WaypointsFromTheStartPositionRoundOrOnce) {
    struct Case {
        bool loop;
        float seconds;
        Vec3 position;
        bool moving;
    };
    const float diagonal = 2 * std::sqrt(2.0f);
    const Case cases[] = {
        {true, 1, {11, 0, 0}, true},
        {true, 3, {12, 0, 1}, true},
        {true, 5.5f, Vec3(12, 0, 2) - Vec3(1, 0, 1) * (1.5f / diagonal * 2), true},  // back to the start
        {true, 7.5f, {10 + 7.5f - (4 + diagonal), 0, 0}, true},                      // round again
        {false, 5.5f, {12, 0, 2}, false},                                            // stops at the end
    };
    for (const Case& c : cases) {
        // A new object for each case, placed before its first Move, so no case inherits another's
        // start or progress.
        auto* m = scene.CreateGameObject("Path")->AddComponent<game::ObjectMover>();
        m->GetTransform()->SetPosition({10, 0, 0});
        m->waypoints = {{2, 0, 0}, {2, 0, 2}};
        m->loop = c.loop;
        // Adding 0.5 rounds to the nearest whole number of steps, so 5.5 s is 22 steps even if the
        // division falls slightly short.
        for (int i = 0; i < int(c.seconds / 0.25f + 0.5f); ++i) m->Move(0.25f);
        EXPECT_NEAR(glm::length(m->GetTransform()->Position() - c.position), 0, 1e-4) << c.loop << " " << c.seconds;
        EXPECT_EQ(m->IsMoving(), c.moving);
    }
}

TEST_F(ObjectMoverTest, AOneWayPathGoesBackOnTheNextStartAndWaitsAtItsPoints) {
    mover->waypoints = {{0, 4, 0}};
    mover->speed = 2;
    mover->waitSeconds = 1;
    mover->moving = false;
    mover->Move(1);
    EXPECT_EQ(Position(), Vec3(0, 0, 0)) << "waits for StartMoving";
    mover->StartMoving();
    mover->Move(3);  // 2 s up, then it stops there
    EXPECT_NEAR(Position().y, 4, 1e-5);
    EXPECT_FALSE(mover->IsMoving());
    // Starting again at the far end heads home: 0.5 s at 2 m/s brings it from 4 to 3.
    mover->StartMoving();
    mover->Move(0.5f);
    EXPECT_NEAR(Position().y, 3, 1e-5);
    EXPECT_NEAR(mover->LastMoveVelocity().y, -2, 1e-4);
    mover->StopMoving();
    mover->Move(1);
    EXPECT_NEAR(Position().y, 3, 1e-5);
    mover->ToggleMoving();
    // The resumed mover keeps heading home. The 3 m left take 1.5 s, and the rest of the time is
    // not used to set out again.
    mover->Move(2);
    EXPECT_NEAR(Position().y, 0, 1e-5);
    EXPECT_FALSE(mover->IsMoving());

    mover->waypoints = {{0, 4, 0}, {0, 8, 0}};
    mover->StartMoving();
    mover->Move(2.5f);  // 2 s to the first point, then half of its 1 s wait
    EXPECT_NEAR(Position().y, 4, 1e-5);
    // The first 0.5 s finish the wait, the other 0.5 s cover 1 m towards the second point.
    mover->Move(1.0f);
    EXPECT_NEAR(Position().y, 5, 1e-5);
}

TEST_F(ObjectMoverTest, FacesItsTravelAtItsTurnRate) {
    mover->moveDirection = {1, 0, 0};
    mover->faceTravel = true;
    mover->turnSpeed = 45;
    mover->Move(1);
    EXPECT_NEAR(engine::math::SignedAngleUp(engine::math::Forward, mover->GetTransform()->Forward()), 45, 0.01);
    // Two seconds would allow 90 more degrees, but only 45 are left to the travel direction, and
    // the turn must not overshoot it.
    mover->Move(2);
    EXPECT_NEAR(engine::math::SignedAngleUp(engine::math::Forward, mover->GetTransform()->Forward()), 90, 0.01);
}

// Play standing still (the world not stepped) holds the mover, and nobody is carried meanwhile.
TEST_F(ObjectMoverTest, MovesOncePerPhysicsStep) {
    engine::Time::SetFixedDeltaTime(0.5f);
    mover->moveDirection = {0, 0, 1};
    mover->FixedUpdate();
    EXPECT_NEAR(Position().z, 0.5f, 1e-5);
    // No physics step has run since the last call, so this one must not move and must clear the
    // velocity, or riders would still be carried.
    mover->FixedUpdate();
    EXPECT_NEAR(Position().z, 0.5f, 1e-5);
    EXPECT_EQ(mover->LastMoveVelocity(), Vec3(0, 0, 0));
    engine::PhysicsWorld::Of(scene).Simulate(0.5f);
    mover->FixedUpdate();
    EXPECT_NEAR(Position().z, 1.0f, 1e-5);
    EXPECT_NEAR(mover->LastMoveVelocity().z, 1, 1e-5);
    // The fixed step is global state, so it is put back for the tests that run after this one.
    engine::Time::SetFixedDeltaTime(1.0f / 120.0f);
}
