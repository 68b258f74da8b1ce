// The standard enemy on real bodies and real physics: when it charges and where to, how hits make
// it limp and when they cancel a charge, death without ground, friendly hits and moving grounds.
#include "game/level/LevelFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "game/enemies/EnemyNormal.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/ManPart.h"

#include <cmath>
#include <limits>

using engine::Vec3;
using game::EnemyNormal;
using Motion = game::ManControl::Motion;
using namespace level_test;

namespace {

float HorizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// An enemy with no body that moves as the test says and hurts as hard as a standard one.
class MovingStub final : public game::Enemy {
    ZB_COMPONENT(MovingStub)
public:
    float AttackFactor() const override { return 1; }
    Motion PrevMotion() const override { return motion; }
    Motion motion = Motion::None;
};

// A controller without a body that notes what it was asked to do.
class RecordingControl final : public game::ManControl {
    ZB_COMPONENT(RecordingControl)
public:
    void ManualFixedUpdate(float, Motion motion, const Vec3& look, float powerFactor) override {
        motions.push_back(motion);
        powers.push_back(powerFactor);
        lastLook = look;
        SetPrevMotion(motion);
    }
    std::vector<Motion> motions;
    std::vector<float> powers;
    Vec3 lastLook{0, 0, 0};
};

}  // namespace

class EnemyNormalTest : public LevelTest {
protected:
    /// One enemy from Enemies/Enemy at (0, 0, 4) facing the stub player at the origin.
    EnemyNormal* StartOne(int cameraVersion, const char* field = "Field_Default") {
        UseSettings("{\"cameraSettings\": {\"version\": " + std::to_string(cameraVersion) + "}}");
        level->fieldPrefabName = field;
        AddEnemySpawner("Enemy", {0, 0, 4});
        StartWithStubPlayer();
        return dynamic_cast<EnemyNormal*>(Spawned().at(0));
    }
    /// One physics step of the level with the pointer as given, then of the world.
    void Step(bool pointerDown = false) {
        level->ManualFixedUpdate(dt, pointerDown, {0.5f, 0.5f}, 100, nullptr);
        StepPhysics();
    }
    /// Step until the enemy charges (true) or seconds have passed (false).
    bool StepUntilCharging(EnemyNormal& e, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            Step();
            if (e.TargetPosition()) return true;
        }
        return false;
    }
    static Vec3 HipsVelocity(EnemyNormal& e) {
        return e.GetGameObject()->GetComponent<game::Man>()->Parts().Hips()->Rigidbody()->Velocity();
    }
};

TEST_F(EnemyNormalTest, ChargesPastThePlayerOnceTargetedLongEnoughAfterHisFirstPress) {
    EnemyNormal* e = StartOne(14);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->waitPlayerAction);
    // Targeted from the start (generation 14), but the player has not touched the screen yet.
    EXPECT_FALSE(StepUntilCharging(*e, 1.5f));
    EXPECT_GT(e->TargetedCount(), e->targetedTimeThreshold);
    EXPECT_EQ(e->CalcMotion(), Motion::Idle);

    Step(true);  // the press that starts a run
    ASSERT_TRUE(level->GetPlayer()->HasReceivedInput());
    Step();
    ASSERT_TRUE(e->TargetPosition());
    // Straight through the player and targetOvershootDistance beyond, at his height.
    const Vec3 from = e->Position();
    const Vec3 to = *e->TargetPosition();
    EXPECT_NEAR(HorizontalDistance(from, to), HorizontalDistance(from, {0, 0, 0}) + e->targetOvershootDistance, 0.05f);
    // The player stands on the line of the charge (his distance from it, in the ground plane).
    const Vec3 p = level->GetPlayer()->Position();
    const Vec3 line = glm::normalize(Vec3{to.x - from.x, 0, to.z - from.z});
    EXPECT_NEAR(line.x * (p.z - from.z) - line.z * (p.x - from.x), 0, 0.05f);
    EXPECT_LT(to.z, 0);
    EXPECT_EQ(to.y, 0);
    EXPECT_EQ(e->CalcMotion(), Motion::Sprint);
    EXPECT_EQ(e->CalcLookTargetPos(level->GetPlayer()), to);
}

TEST_F(EnemyNormalTest, OlderGenerationsChargeOnlyTheEnemyThePlayerTargets) {
    EnemyNormal* e = StartOne(13);
    Step(true);
    EXPECT_FALSE(StepUntilCharging(*e, 2));
    EXPECT_EQ(e->TargetedCount(), 0);
    EXPECT_FALSE(e->IsTargeted(level->GetPlayer()));
    EXPECT_FALSE(e->IsTargeted(nullptr));
}

TEST_F(EnemyNormalTest, ChargeEndsNearItsDestination) {
    EnemyNormal* e = StartOne(14);
    e->waitPlayerAction = false;
    ASSERT_TRUE(StepUntilCharging(*e, 1.5f));
    bool ended = false;
    for (int i = 0; i < 8 * 120 && !ended; ++i) {
        const Vec3 destination = *e->TargetPosition();
        Step();
        if (!e->TargetPosition()) {
            ended = true;
            EXPECT_LT(HorizontalDistance(e->Position(), destination), 0.5f);
        }
    }
    EXPECT_TRUE(ended);
    // Still targeted: the next step starts the next charge.
    Step();
    EXPECT_TRUE(e->TargetPosition());
}

TEST_F(EnemyNormalTest, HitsMakeItLimpAndOnlyLongOnesCancelTheCharge) {
    EnemyNormal* e = StartOne(14);
    e->waitPlayerAction = false;
    ASSERT_TRUE(StepUntilCharging(*e, 1.5f));

    // 60 along x: 60^2 x 0.0001 = 0.36 s of limp, which leaves the charge running.
    e->OnDamage({60, 0, 0});
    EXPECT_NEAR(e->DamageMotionCountDown(), 0.36f, 1e-4);
    EXPECT_TRUE(e->TargetPosition());
    EXPECT_EQ(e->CalcMotion(), Motion::None);
    // A second hit inside damageInterval does nothing at all: no push, no longer limp.
    const Vec3 v = HipsVelocity(*e);
    e->OnDamage({0, 0, 500});
    EXPECT_EQ(HipsVelocity(*e), v);
    EXPECT_NEAR(e->DamageMotionCountDown(), 0.36f, 1e-4);

    for (int i = 0; i < 44; ++i) Step();  // 0.367 s
    EXPECT_EQ(e->DamageMotionCountDown() > 0, false);
    EXPECT_TRUE(e->TargetPosition());
    EXPECT_EQ(e->CalcMotion(), Motion::Sprint);

    // 70: 0.49 s of limp, beyond 0.4: the charge is called off.
    e->OnDamage({0, 0, 70});
    EXPECT_NEAR(e->DamageMotionCountDown(), 0.49f, 1e-4);
    EXPECT_FALSE(e->TargetPosition());
}

TEST_F(EnemyNormalTest, DamageOfNoSizeOrNotANumberIsNoDamage) {
    EnemyNormal* e = StartOne(14);
    Step();
    engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vec3& d : {Vec3{0, 0, 0}, Vec3{nan, 0, 0}, Vec3{0, std::numeric_limits<float>::infinity(), 0}}) {
        e->OnDamage(d);
        EXPECT_EQ(e->DamageMotionCountDown(), 0);
        EXPECT_EQ(e->DamageIgnoreCountDown(), 0);
    }
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_TRUE(engine::math::IsFinite(e->Position()));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(EnemyNormalTest, DiesOnceItHasBeenWithoutGroundLongerThanItsThreshold) {
    for (float threshold : {0.0f, 0.505f}) {
        SCOPED_TRACE(threshold);
        EnemyNormal* e = StartOne(14, "Field_Void");
        e->fallDeathThreshold = threshold;
        int steps = 0;
        while (!e->IsDead() && steps < 240) {
            Step();
            ++steps;
        }
        // Without ground from the first step: dead in the step after the threshold is passed.
        EXPECT_EQ(steps, static_cast<int>(std::floor(threshold / dt)) + 1);
        EXPECT_EQ(e->CalcMotion(), Motion::None);
        for (int i = 0; i < 5; ++i) Step();
        EXPECT_TRUE(e->IsDead());
        engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
    }
}

TEST_F(EnemyNormalTest, DiesWithItsBody) {
    EnemyNormal* e = StartOne(14);
    Step();
    ASSERT_FALSE(e->IsDead());
    game::ManPart* head = e->GetGameObject()->GetComponent<game::Man>()->Parts().Head();
    engine::DestroyImmediate(head->GetGameObject());
    Step();
    EXPECT_TRUE(e->IsDead());
}

TEST_F(EnemyNormalTest, FriendlyHitsTradeBySpeedShareAndBodiesAtRestTradeNothing) {
    engine::ComponentRegistry::Register<MovingStub>();
    UseSettings(R"({"enableFriendlyAttack": true, "disableFriendlyAttackMotionFactor": false})");
    AddEnemySpawner("Enemy", {0, 0, 4});
    StartWithStubPlayer();
    auto* e = dynamic_cast<EnemyNormal*>(Spawned().at(0));
    ASSERT_NE(e, nullptr);
    game::ManPart& hips = *e->GetGameObject()->GetComponent<game::Man>()->Parts().Hips();
    engine::GameObject* other = scene.CreateGameObject("Other");  // outlives the level rebuilt below
    auto* stub = other->AddComponent<MovingStub>();
    stub->SetId(7);
    auto* otherCollider = other->AddComponent<engine::SphereCollider>();

    // Both at rest: the speed shares would be 0/0; nothing is traded and nothing breaks.
    engine::LogCapture log;
    e->OnTriggerEnterPart(hips, *otherCollider);
    ASSERT_EQ(e->CollisionEnemyInfos().size(), 1u);
    ASSERT_EQ(e->CollisionEnemyInfos().begin()->second.SelfVelocity, Vec3(0, 0, 0));
    e->UpdateAttack();
    EXPECT_TRUE(e->CollisionEnemyInfos().empty());
    EXPECT_EQ(e->DamageMotionCountDown(), 0);
    StepPhysics(5);
    EXPECT_TRUE(engine::math::IsFinite(e->Position()));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // The other one runs into it at 3 m/s while sprinting: it takes all of the other's velocity
    // times 20 (its own speed is 0), 60 -> 0.36 s of limp.
    stub->SetVelocity({3, 0, 0});
    stub->motion = Motion::Sprint;
    e->OnTriggerEnterPart(hips, *otherCollider);
    e->UpdateAttack();
    EXPECT_NEAR(e->DamageMotionCountDown(), 0.36f, 1e-3);

    // Not sprinting, it hurts nobody (the motion factor is on).
    engine::DestroyImmediate(levelObject);
    levelObject = scene.CreateGameObject("Level");
    level = levelObject->AddComponent<game::Level>();
    AddEnemySpawner("Enemy", {0, 0, 4});
    StartWithStubPlayer();
    e = dynamic_cast<EnemyNormal*>(Spawned().at(0));
    game::ManPart& hips2 = *e->GetGameObject()->GetComponent<game::Man>()->Parts().Hips();
    stub->motion = Motion::Idle;
    e->OnTriggerEnterPart(hips2, *otherCollider);
    e->UpdateAttack();
    EXPECT_EQ(e->DamageMotionCountDown(), 0);
}

TEST_F(EnemyNormalTest, MovingGroundCarriesTheBodyAlong) {
    for (bool tracking : {true, false}) {
        SCOPED_TRACE(tracking);
        EnemyNormal* e = StartOne(13, "Field_Void");
        e->enableTrackingGroundMove = tracking;
        engine::GameObject* platform = scene.CreateGameObject("Platform", levelObject->GetTransform());
        platform->GetTransform()->SetPosition({0, -0.5f, 4});
        platform->AddComponent<engine::BoxCollider>()->SetSize({8, 1, 8});
        platform->AddComponent<game::Ground>();
        auto* mover = platform->AddComponent<game::ObjectMover>();
        mover->moveDirection = {1, 0, 0};
        mover->speed = 1;
        engine::GameObject* feet = scene.CreateGameObject("Feet", platform->GetTransform());
        feet->GetTransform()->SetLocalPosition({0, 0.7f, 0});
        auto* trigger = feet->AddComponent<engine::BoxCollider>();
        trigger->isTrigger = true;
        trigger->SetSize({8, 0.6f, 8});
        feet->AddComponent<game::Ground>();

        for (int i = 0; i < 60; ++i) Step();  // settle on the platform
        const float x0 = e->Position().x;
        for (int i = 0; i < 240; ++i) {
            mover->Move(dt);
            Step();
        }
        ASSERT_FALSE(e->IsDead());
        const float moved = e->Position().x - x0;
        if (tracking)
            EXPECT_NEAR(moved, 2, 0.4f);
        else
            EXPECT_LT(std::abs(moved), 0.4f);
        engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
    }
}

TEST_F(EnemyNormalTest, ChargePowerRampsInOverTheDelayAndTrailsShowOnlyWhileSprinting) {
    engine::ComponentRegistry::Register<RecordingControl>();
    UseSettings(R"({"cameraSettings": {"version": 14}})");
    StartWithStubPlayer();
    for (float delay : {0.005f, 0.05f}) {
        SCOPED_TRACE(delay);
        engine::GameObject* g = scene.CreateGameObject("Recorded", levelObject->GetTransform());
        g->GetTransform()->SetPosition({0, 0, 5});
        auto* control = g->AddComponent<RecordingControl>();
        control->SetIsDetectingGround(true);
        control->SetPosition({0, 0, 5});
        auto* trail = scene.CreateGameObject("Trail", g->GetTransform())->AddComponent<engine::TrailRenderer>();
        trail->emitting = false;
        auto* e = g->AddComponent<EnemyNormal>();
        e->control = control;
        e->trails = {trail};
        e->targetedTimeThreshold = 0;
        e->tackleStartPowerDelay = delay;
        e->ManualStart(*level, 1, false, false, false, 14, nullptr);

        e->ManualFixedUpdate(dt, level->GetPlayer());  // targeted at once: charges
        ASSERT_EQ(control->motions.back(), Motion::Sprint);
        EXPECT_TRUE(trail->emitting);
        for (int i = 0; i < 5; ++i) e->ManualFixedUpdate(dt, level->GetPlayer());
        if (delay <= 0.01f) {
            for (float p : control->powers) EXPECT_EQ(p, 1);
        } else {
            EXPECT_NEAR(control->powers[0], dt / delay, 1e-5);
            EXPECT_NEAR(control->powers[5], 6 * dt / delay, 1e-5);
        }
        EXPECT_EQ(control->lastLook, *e->TargetPosition());
        // A long hit: limp, the charge is off and so are the trails.
        e->OnDamage({0, 0, 70});
        e->ManualFixedUpdate(dt, level->GetPlayer());
        EXPECT_EQ(control->motions.back(), Motion::None);
        EXPECT_FALSE(trail->emitting);
        engine::DestroyImmediate(g);
    }
}
