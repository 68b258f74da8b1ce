// The random walker and the runaway on real bodies and real ground: where the walker's
// destinations fall, that it keeps drawing while its probes fail and never charges the player,
// which ground point the runaway flees to and when its pause is cancelled.
#include "game/level/LevelFixture.h"

#include "engine/physics/BoxCollider.h"
#include "game/enemies/EnemyRandomWalk.h"
#include "game/enemies/EnemyRunaway.h"
#include "game/enemies/GroundProbe.h"
#include "game/ragdoll/Ground.h"

#include <cmath>
#include <vector>

using engine::Vec3;
using game::EnemyRandomWalk;
using game::EnemyRunaway;
using game::GroundProbe;
using Motion = game::ManControl::Motion;
using namespace level_test;

namespace {
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

class EnemyWanderTest : public LevelTest {
protected:
    /// A walkable block whose top lies at height 0, centred at (x, z).
    game::Ground* AddGround(float x, float z, float sizeX, float sizeZ) {
        engine::GameObject* g = scene.CreateGameObject("Ground");
        g->GetTransform()->SetPosition({x, -0.5f, z});
        g->AddComponent<engine::BoxCollider>()->size = {sizeX, 1, sizeZ};
        return g->AddComponent<game::Ground>();
    }
    /// One enemy of a template at a position on a field, the stub player at the origin.
    template <class T>
    T* StartOne(const char* prefab, const Vec3& at, int cameraVersion, const char* field) {
        UseSettings("{\"cameraSettings\": {\"version\": " + std::to_string(cameraVersion) + "}}");
        level->fieldPrefabName = field;
        AddEnemySpawner(prefab, at);
        StartWithStubPlayer();
        auto spawned = Spawned();
        return spawned.empty() ? nullptr : dynamic_cast<T*>(spawned[0]);
    }
    /// The body put at a destination, as if it had run there.
    void Arrive(game::EnemyNormal& e, const Vec3& p) {
        e.control->Teleport(p);
        StepPhysics();
        // One step after the teleport the joints settle the body by a few centimetres.
        ASSERT_LT(Flat(e.Position(), p), 0.2f);
    }
    void Step() {
        level->ManualFixedUpdate(dt, false, {0.5f, 0.5f}, 100, nullptr);
        StepPhysics();
    }
    std::vector<engine::RaycastHit> cache = std::vector<engine::RaycastHit>(GroundProbe::CacheSize);
};

TEST_F(EnemyWanderTest, GroundProbesNeedGroundUnderTheCentreAndTheWholeRing) {
    AddGround(0, 0, 4, 4);
    StepPhysics();
    struct Case {
        Vec3 at;
        float radius;
        bool ground;
    } cases[] = {
        {{0, 1, 0}, 0, true},      // the centre alone
        {{0, 1, 0}, 1.9f, true},   // the ring stays inside the 4 m block
        {{0, 1, 0}, 2.1f, false},  // the ring's first point (+x) leaves it
        {{1.5f, 1, 0}, 1, false},  // off centre, the +x side hangs over the edge
        {{5, 1, 0}, 0, false},     // beside the block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(GroundProbe::CheckGround(c.at, c.radius, cache), c.ground);
    }
    EXPECT_NE(GroundProbe::GetGround({0, 1, 0}, cache), nullptr);
    EXPECT_EQ(GroundProbe::GetGround({0, -1, 0}, cache), nullptr) << "the ray points down";
}

TEST_F(EnemyWanderTest, RandomWalkerDrawsItsDestinationsOnTheGroundItStandsOn) {
    // Its own island around the origin, a second one far off, the player beside it.
    game::Ground* own = AddGround(0, 6, 12, 12);
    AddGround(40, 6, 12, 12);
    auto* e = StartOne<EnemyRandomWalk>("EnemyRandomWalk", {0, 0, 6}, 14, "Field_Void");
    ASSERT_NE(e, nullptr);
    e->moveInterval = 0.05f;
    e->moveRadius = 4;
    e->groundMargin = 1;
    StepPhysics();
    game::Player* player = level->GetPlayer();
    Control()->SetPosition({40, 0, 6});
    int moves = 0;
    for (int i = 0; i < 2000 && moves < 20; ++i) {
        e->UpdateTarget(dt, player);
        if (!e->TargetPosition()) continue;
        const Vec3 p = *e->TargetPosition();
        EXPECT_LE(Flat(p, own->GetTransform()->Position()), 4.0f + 1e-4f);
        EXPECT_TRUE(GroundProbe::CheckGround(p, 1, cache));
        EXPECT_EQ(p.y, e->Position().y) << "level with the walker";
        EXPECT_GT(Flat(p, player->Position()), 20) << "never towards the player";
        ++moves;
        Arrive(*e, p);
    }
    EXPECT_EQ(moves, 20);
}

TEST_F(EnemyWanderTest, RandomWalkerWhoseProbesFailDrawsAgainEveryStep) {
    AddGround(0, 6, 6, 6);
    auto* e = StartOne<EnemyRandomWalk>("EnemyRandomWalk", {0, 0, 6}, 14, "Field_Void");
    ASSERT_NE(e, nullptr);
    e->moveInterval = 0.1f;
    e->moveRadius = 2;
    e->groundMargin = 5;  // no ring of 5 m fits on a 6 m block
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_FALSE(e->TargetPosition());
    EXPECT_GT(e->MoveIntervalCount(), 0.9f) << "still waiting to move, drawing each step";
    e->groundMargin = 0.5f;
    int steps = 0;
    while (!e->TargetPosition() && steps < 60) {
        Step();
        ++steps;
    }
    ASSERT_TRUE(e->TargetPosition());
    EXPECT_LT(steps, 60);
    EXPECT_EQ(e->CalcMotion(), Motion::Sprint);
    EXPECT_EQ(e->MoveIntervalCount(), 0);
    EXPECT_EQ(e->CalcLookTargetPos(level->GetPlayer()), *e->TargetPosition());
}

TEST_F(EnemyWanderTest, RandomWalkerHoldsTheHeadingItArrivedWith) {
    AddGround(0, 6, 12, 12);
    auto* e = StartOne<EnemyRandomWalk>("EnemyRandomWalk", {0, 0, 6}, 14, "Field_Void");
    ASSERT_NE(e, nullptr);
    e->moveInterval = 0;
    e->moveRadius = 3;
    e->groundMargin = 1;
    Step();
    ASSERT_TRUE(e->TargetPosition());
    const Vec3 destination = *e->TargetPosition();
    Arrive(*e, destination);
    e->UpdateTarget(dt, level->GetPlayer());
    ASSERT_FALSE(e->TargetPosition());
    ASSERT_TRUE(e->LastTargetedForward());
    const Vec3 held = e->control->Position() + *e->LastTargetedForward() * 100.0f;
    EXPECT_EQ(e->CalcLookTargetPos(level->GetPlayer()), held);
    e->enableHoldLastTargetedForward = false;
    EXPECT_EQ(e->CalcLookTargetPos(level->GetPlayer()), level->GetPlayer()->Position());
}

TEST_F(EnemyWanderTest, RunawayFleesToTheReachableGroundMostAwayFromThePlayer) {
    // Field_Default is a 60 m square: every one of the 16 scans reaches its 10 m limit.
    auto* e = StartOne<EnemyRunaway>("EnemyRunaway", {0, 0, 4}, 14, "Field_Default");
    ASSERT_NE(e, nullptr);
    e->groundMargin = 1.2f;
    StepPhysics();
    const Vec3 at = e->Position();
    const Vec3 back = -engine::math::HorizontalDirection(e->control->Forward());
    // The farthest probe of a run: 2.2, 2.7, ... 9.7 m.
    const float reach = 9.7f;
    struct Case {
        const char* what;
        Vec3 player;
        Vec3 expected;
    } cases[] = {
        // The player on the body's back side: the flight goes the other way, straight ahead.
        {"opposite", at + back * 4.0f, at - back * reach},
        // The player just right of behind: the flight goes just left of ahead (22.5 degree steps).
        {"mirror", at + engine::math::AngleAxis(30, engine::math::Up) * back * 4.0f,
         at + engine::math::AngleAxis(202.5f, engine::math::Up) * back * reach},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control()->SetPosition(c.player);
        const auto t = e->FindRunawayTarget(level->GetPlayer());
        ASSERT_TRUE(t);
        EXPECT_NEAR(Flat(*t, c.expected), 0, 0.01f);
    }
    // Without a player every angle is 0: the first direction, straight behind, stays chosen.
    const auto tie = e->FindRunawayTarget(nullptr);
    ASSERT_TRUE(tie);
    EXPECT_NEAR(Flat(*tie, at + back * reach), 0, 0.01f);
}

TEST_F(EnemyWanderTest, RunawayScanStopsAtTheFirstGap) {
    AddGround(0, 0, 30, 4);
    auto* e = StartOne<EnemyRunaway>("EnemyRunaway", {0, 0, 0}, 14, "Field_Void");
    ASSERT_NE(e, nullptr);
    e->groundMargin = 0.5f;
    StepPhysics();
    const Vec3 from{0, 1, 0};
    // Along the strip: all 10 m; across it: 1.5 m (the ring then just touches the edge at 2 m);
    // out of a hole: nothing at all.
    const auto along = e->ScanFarthestGround(from, {1, 0, 0}, 0.5f, 10);
    ASSERT_TRUE(along);
    EXPECT_NEAR(along->x, 9.5f, 1e-4f);
    const auto across = e->ScanFarthestGround(from, {0, 0, 1}, 0.5f, 10);
    ASSERT_TRUE(across);
    EXPECT_NEAR(across->z, 1.5f, 1e-4f);
    EXPECT_FALSE(e->ScanFarthestGround({40, 1, 0}, {1, 0, 0}, 0.5f, 10));
    // A margin that puts the first probe at 10 m or beyond finds nothing in any direction.
    e->groundMargin = 9;
    EXPECT_FALSE(e->FindRunawayTarget(level->GetPlayer()));
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_FALSE(e->TargetPosition());
}

TEST_F(EnemyWanderTest, RunawayPauseIsCancelledWhenThePlayerStopsAiming) {
    // Generation 13: aimed at while it is the player's automatic target (chosen in a frame).
    auto* e = StartOne<EnemyRunaway>("EnemyRunaway", {0, 0, 3}, 13, "Field_Default");
    ASSERT_NE(e, nullptr);
    level->ManualUpdate(dt, nullptr, nullptr);
    ASSERT_EQ(level->GetPlayer()->TargetEnemy(), e);
    e->targetedTimeThreshold = 0.2f;
    e->moveInterval = 3;
    e->groundMargin = 1;
    game::Player* player = level->GetPlayer();
    int steps = 0;
    while (!e->TargetPosition() && steps < 120) {
        Step();
        ++steps;
    }
    ASSERT_TRUE(e->TargetPosition());
    EXPECT_NEAR(steps, 0.2f / dt, 1.01f) << "flees in the first step after the threshold";
    // Arrival starts the pause.
    Arrive(*e, *e->TargetPosition());
    e->UpdateTarget(dt, player);
    ASSERT_FALSE(e->TargetPosition());
    EXPECT_FLOAT_EQ(e->MoveIntervalCountDown(), 3);
    for (int i = 0; i < 12; ++i) e->UpdateTarget(dt, player);
    EXPECT_NEAR(e->MoveIntervalCountDown(), 3 - 12 * dt, 1e-4f);
    // Not aimed at (no player): the pause and the count are dropped.
    e->UpdateTarget(dt, nullptr);
    EXPECT_EQ(e->MoveIntervalCountDown(), 0);
    EXPECT_EQ(e->TargetedCount(), 0);
    // Aimed at again: the next flight starts right after the threshold, not after the pause.
    steps = 0;
    while (!e->TargetPosition() && steps < 120) {
        e->UpdateTarget(dt, player);
        ++steps;
    }
    EXPECT_NEAR(steps, 0.2f / dt, 1.01f);
}
