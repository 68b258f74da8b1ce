// The archer enemy on a real body: the order of its four phases, the projectile it draws, fires
// and draws again, what ends a draw, the arc that reaches its target and what the projectile
// hurts.
#include "game/level/LevelFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/enemies/EnemyArcher.h"
#include "game/enemies/EnemyArcherBullet.h"

#include <cmath>
#include <vector>

using engine::Vec3;
using game::EnemyArcher;
using game::EnemyArcherBullet;
using Phase = EnemyArcher::MoveIntervalPhase;
using Motion = game::ManControl::Motion;
using namespace level_test;

namespace {
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float Elevation(const Vec3& v) { return std::atan2(v.y, std::hypot(v.x, v.z)) * engine::math::Rad2Deg; }
}  // namespace

class EnemyArcherTest : public LevelTest {
protected:
    /// The Enemies/EnemyArcher template at (0, 0, 6) facing the stub player at (0, 0, -2), with
    /// short phases: 0.3 s wait, 0.3 s draw, 0.2 s rest, spots within 2 m of the field's centre.
    EnemyArcher* StartArcher(const char* field = "Field_Default") {
        UseSettings("{\"cameraSettings\": {\"version\": 24}}");
        level->fieldPrefabName = field;
        AddPlayerSpawner({0, 0, -2});
        AddEnemySpawner("EnemyArcher", {0, 0, 6})->GetTransform()->SetRotation(engine::math::AngleAxis(180, engine::math::Up));
        StartWithStubPlayer();
        Control()->SetPosition({0, 0, -2});
        auto* a = Spawned().empty() ? nullptr : dynamic_cast<EnemyArcher*>(Spawned()[0]);
        if (a) {
            a->fireWaitTime = 0.3f;
            a->fireChargeTime = 0.3f;
            a->moveWaitTime = 0.2f;
            a->moveRadius = 2;
            a->groundMargin = 0.5f;
        }
        return a;
    }
    void Step() {
        level->ManualFixedUpdate(dt, false, {0.5f, 0.5f}, 100, nullptr);
        StepPhysics();
    }
    /// Step until the archer is in a phase, at most seconds; false when it never got there.
    bool StepUntil(EnemyArcher& a, Phase p, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            if (a.Phase() == p) return true;
            Step();
        }
        return a.Phase() == p;
    }
    static Vec3 HandsMidpoint(const EnemyArcher& a) {
        return (a.leftHand->Position() + a.rightHand->Position()) * 0.5f;
    }
};

TEST_F(EnemyArcherTest, CyclesWaitDrawRestRelocateInThatOrder) {
    EnemyArcher* a = StartArcher();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->leftHand && a->rightHand && a->bulletPrefab) << "the template's hands and projectile";
    EXPECT_EQ(a->Phase(), Phase::FireWait);
    std::vector<Phase> seen{a->Phase()};
    bool drewAsArcher = false, sprintedWhileMoving = false;
    for (int i = 0; i < 10 * 120 && seen.size() < 7; ++i) {
        Step();
        if (a->Phase() != seen.back()) seen.push_back(a->Phase());
        if (a->Phase() == Phase::FireCharge) drewAsArcher = a->CalcMotion() == Motion::ArcherFire;
        if (a->Phase() == Phase::Move) sprintedWhileMoving = a->CalcMotion() == Motion::Sprint && a->TargetPosition();
    }
    const std::vector<Phase> expected{Phase::FireWait, Phase::FireCharge, Phase::MoveWait, Phase::Move,
                                      Phase::FireWait, Phase::FireCharge, Phase::MoveWait};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(drewAsArcher);
    EXPECT_TRUE(sprintedWhileMoving);
}

TEST_F(EnemyArcherTest, TheProjectileGrowsBetweenTheHandsAndIsDrawnAgainFromRest) {
    EnemyArcher* a = StartArcher();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(StepUntil(*a, Phase::FireCharge, 2));
    Step();
    EnemyArcherBullet* b = a->ChargingBullet();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner(), a);
    float scale = b->GetTransform()->LocalScale().x;
    EXPECT_GT(scale, 0);
    EXPECT_LT(scale, 0.2f);
    ASSERT_TRUE(StepUntil(*a, Phase::MoveWait, 1));
    // Fired: falling under gravity on its way to the player.
    engine::Rigidbody* rb = b->rigidbody.Get();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->UseGravity());
    EXPECT_LT(rb->Velocity().z, -1);
    EXPECT_FLOAT_EQ(b->GetTransform()->LocalScale().x, 1);

    // The next draw takes the same projectile back into the hands, at rest and weightless, and
    // it stays there however long the draw lasts.
    ASSERT_TRUE(StepUntil(*a, Phase::FireCharge, 6));
    a->fireChargeTime = 2;
    for (int i = 0; i < 60; ++i) Step();
    ASSERT_EQ(a->ChargingBullet(), b);
    EXPECT_FALSE(rb->UseGravity());
    EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
    EXPECT_LT(glm::distance(b->GetTransform()->Position(), HandsMidpoint(*a)), 0.05f);
    EXPECT_FALSE(b->Done());
}

TEST_F(EnemyArcherTest, AHitDuringTheDrawDropsTheProjectileAndWaitsASecondLonger) {
    EnemyArcher* a = StartArcher();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(StepUntil(*a, Phase::FireCharge, 2));
    Step();
    engine::Ref<EnemyArcherBullet> b(a->ChargingBullet());
    ASSERT_TRUE(b);
    a->OnDamage({0, 0, 40});  // 0.3 s limp
    Step();
    EXPECT_EQ(a->Phase(), Phase::FireWait);
    EXPECT_EQ(a->ChargingBullet(), nullptr);
    EXPECT_EQ(a->FireWaitTimeAdditional(), 1);
    EXPECT_EQ(a->FireChargeCount(), 0);
    scene.ProcessDestroyQueue();
    EXPECT_FALSE(b) << "the projectile in hand is gone";
    // 0.3 s + 1 s of waiting (the limp time passes meanwhile) before the next draw.
    int steps = 0;
    while (a->Phase() == Phase::FireWait && steps < 400) {
        Step();
        ++steps;
    }
    EXPECT_NEAR(steps * dt, 1.3f, 0.02f);
    EXPECT_EQ(a->Phase(), Phase::FireCharge);
}

TEST_F(EnemyArcherTest, WithoutAHandItOnlyRelocates) {
    EnemyArcher* a = StartArcher();
    ASSERT_NE(a, nullptr);
    engine::DestroyImmediate(a->leftHand->GetGameObject());
    bool charged = false, moved = false;
    for (int i = 0; i < 5 * 120; ++i) {
        Step();
        charged |= a->Phase() == Phase::FireCharge;
        moved |= a->Phase() == Phase::Move;
    }
    EXPECT_FALSE(charged);
    EXPECT_TRUE(moved);
    EXPECT_EQ(a->ChargingBullet(), nullptr);
}

TEST_F(EnemyArcherTest, FireVelocityTakesTheFlatterArcOrTheLeastSpeedThatReaches) {
    const float g = 9.81f;
    struct Case {
        const char* what;
        Vec3 to;
        float v;
        float speed;  // 0: |v| itself
        float angle;  // degrees
    } cases[] = {
        // Level and within reach at 12 m/s: 12 m/s on the flatter of the two arcs.
        {"flat", {10, 0, 0}, 12, 0, std::atan((144 - std::sqrt(144 * 144 - g * g * 100)) / (g * 10)) * engine::math::Rad2Deg},
        // Beyond the reach of 9 m/s (8.3 m): the least speed that reaches 20 m, at 45 degrees.
        {"out of reach", {0, 0, -20}, 9, std::sqrt(g * 20), 45},
        // Uphill out of reach: the least speed sqrt(g (h + sqrt(h^2 + d^2))).
        {"uphill", {6, 8, 0}, 5, std::sqrt(g * (8 + 10)), std::atan(g * 18 / (g * 6)) * engine::math::Rad2Deg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 v = EnemyArcher::CalcFireVelocity({0, 0, 0}, c.to, c.v, g);
        EXPECT_NEAR(glm::length(v), c.speed > 0 ? c.speed : c.v, 1e-3f);
        EXPECT_NEAR(Elevation(v), c.angle, 1e-2f);
        EXPECT_NEAR(engine::math::SignedAngleUp(engine::math::HorizontalDirection(v), engine::math::HorizontalDirection(c.to)), 0, 1e-3f);
    }
    // Straight above or below there is no arc: no velocity, never a non-number.
    for (const Vec3& to : {Vec3{0, 0, 0}, Vec3{0, 3, 0}, Vec3{0, -3, 0}})
        EXPECT_EQ(EnemyArcher::CalcFireVelocity({0, 0, 0}, to, 10, g), Vec3(0, 0, 0));
    // Without gravity the shot is a straight line at the given speed.
    const Vec3 straight = EnemyArcher::CalcFireVelocity({0, 0, 0}, {3, 4, 0}, 10, 0);
    EXPECT_NEAR(glm::distance(straight, Vec3(6, 8, 0)), 0, 1e-4f);
}

TEST_F(EnemyArcherTest, TheArcReachesAStandingTarget) {
    // No ground: the projectile flies on the world's own gravity until it passes the target.
    StartArcher("Field_Void");
    auto t = engine::Resources::Load<engine::Template>("Enemies/EnemyArcherBullet");
    ASSERT_TRUE(t);
    const Vec3 from{0, 1.5f, 0};
    for (const Vec3& target : {Vec3{8, 1.5f, 0}, Vec3{0, 1, 15}, Vec3{-5, 3.5f, -5}, Vec3{6, -1, 3}}) {
        SCOPED_TRACE(target.x + target.z);
        engine::GameObject* go = engine::Instantiate(*t, from, engine::math::Identity, levelObject->GetTransform());
        auto* b = go->GetComponent<EnemyArcherBullet>();
        ASSERT_NE(b, nullptr);
        b->ManualStart(nullptr);
        b->Fire(EnemyArcher::CalcFireVelocity(from, target, 9));
        const float d = Flat(from, target);
        Vec3 prev = from;
        for (int i = 0; i < 600 && Flat(go->GetTransform()->Position(), from) < d; ++i) {
            prev = go->GetTransform()->Position();
            StepPhysics();
        }
        const Vec3 now = go->GetTransform()->Position();
        const float dp = Flat(prev, from), dn = Flat(now, from);
        ASSERT_GE(dn, d) << "the projectile got there";
        const float y = prev.y + (now.y - prev.y) * (d - dp) / (dn - dp);
        EXPECT_NEAR(y, target.y, 0.1f);
        engine::DestroyImmediate(go);
    }
}

TEST_F(EnemyArcherTest, TheProjectileHurtsOnceAndNeverItsArcherOrAnotherProjectile) {
    EnemyArcher* a = StartArcher();
    ASSERT_NE(a, nullptr);
    auto t = engine::Resources::Load<engine::Template>("Enemies/EnemyArcherBullet");
    engine::GameObject* go = engine::Instantiate(*t, {0, 2, 0}, engine::math::Identity, levelObject->GetTransform());
    auto* b = go->GetComponent<EnemyArcherBullet>();
    b->ManualStart(a);
    engine::GameObject* other = engine::Instantiate(*t, {3, 2, 0}, engine::math::Identity, levelObject->GetTransform());
    // A loose crate takes the push as an impulse.
    engine::GameObject* crate = scene.CreateGameObject("Crate");
    crate->GetTransform()->SetPosition({0, 5, 20});
    auto* box = crate->AddComponent<engine::BoxCollider>();
    auto* body = crate->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    StepPhysics();
    b->Fire({0, 0, 5});

    engine::Collider* own = a->control->GetGameObject()->GetComponentInChildren<engine::Collider>();
    ASSERT_NE(own, nullptr);
    b->OnContact(*own);
    b->OnContact(*other->GetComponent<engine::SphereCollider>());
    EXPECT_FALSE(b->Done()) << "its archer and other projectiles are passed";
    b->OnContact(*box);
    EXPECT_TRUE(b->Done());
    const Vec3 pushed = body->Velocity();
    // (vx, |vy| + 0.5, vz) normalised times force, as an impulse on the crate.
    const Vec3 u = glm::normalize(Vec3{0, 0.5f, 5});
    EXPECT_NEAR(glm::distance(pushed, u * b->force / body->Mass()), 0, 1e-3f);
    b->OnContact(*box);
    EXPECT_EQ(body->Velocity(), pushed) << "once per launch";
    // Drawn and fired again, it may hurt again.
    b->ManualStart(a);
    b->Fire({0, 0, 5});
    EXPECT_FALSE(b->Done());
}
