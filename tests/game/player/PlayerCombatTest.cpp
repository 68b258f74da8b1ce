// Combat and life: the damage trade of a contact, stun times and immunity, the shakes, the
// recording of contacts and death by falling.
#include "PlayerFixture.h"

#include "engine/physics/SphereCollider.h"

#include <cmath>
#include <limits>

using engine::Vec3;
using game::Player;
using namespace player_test;
namespace math = engine::math;

namespace {

void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Shakes whose size and duration equal the ratio, so the level's shake tells the ratio.
constexpr const char* kShakes = R"({"version": 24,
    "attackVibration": {"enable": true, "sizeMin": 0, "sizeMax": 1, "timeMin": 0, "timeMax": 1},
    "damageVibration": {"enable": true, "sizeMin": 0, "sizeMax": 1, "timeMin": 0, "timeMax": 1}})";

}  // namespace

// Each side is pushed along the other's velocity (upwards, never down) by the other's share of
// both speeds times the factor; only a running character hurts, and two bodies at rest trade
// nothing (the share would be 0/0).
TEST(TackleDamage, TradesBySpeedShare) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3 hitter;
        float otherSpeed, factor;
        Vec3 damage;
    } cases[] = {
        {{0, -3, 4}, 5, 1, {0, 1.5f, 2}},      // equal speeds: half of the velocity, vertical made positive
        {{0, 3, -4}, 5, 1, {0, 1.5f, -2}},     // the other side of the same contact
        {{0, 0, 6}, 0, 1, {0, 0, 6}},          // against a body at rest: the whole velocity
        {{0, 0, 2}, 6, 1, {0, 0, 0.5f}},       // the slower side deals a quarter
        {{0, 0, 6}, 0, 2 * 0.5f, {0, 0, 6}},   // factor times the enemy's attack factor
        {{3, 0, 4}, 5, 0, {0, 0, 0}},          // not running: nothing
        {{0, 0, 0}, 0, 1, {0, 0, 0}},          // both at rest: nothing, not NaN
        {{nan, 0, 1}, 1, 1, {0, 0, 0}},        // a broken velocity: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hitter.x << "," << c.hitter.y << "," << c.hitter.z << " vs " << c.otherSpeed);
        const Vec3 d = Player::TackleDamage(c.hitter, c.otherSpeed, c.factor);
        ASSERT_TRUE(math::IsFinite(d));
        ExpectVec(d, c.damage);
    }
}

TEST(DamageMotionSettings, StunTimeAndRatio) {
    const Player::DamageMotionSettings s;  // 0.3 .. 0.6 s, 0.0001 s per squared unit
    struct Case {
        float damage, time, ratio;
    } cases[] = {{60, 0.36f, 0.2f}, {10, 0.3f, 0}, {100, 0.6f, 1}, {0, 0.3f, 0}};
    for (const Case& c : cases) {
        const float t = s.CalculateTime(c.damage * c.damage);
        EXPECT_NEAR(t, c.time, 1e-6f) << c.damage;
        EXPECT_NEAR(s.CalculateRatio(t), c.ratio, 1e-5f) << c.damage;
    }
    Player::DamageMotionSettings flat;
    flat.timeMax = flat.timeMin;
    EXPECT_EQ(flat.CalculateRatio(0.3f), 0);
}

// A hit of 60 on the real body: 0.36 s of stun, a shake of ratio 0.2, every part pushed by the
// impulse; a second hit 0.05 s later is ignored, one after the damage interval is taken.
TEST_F(PlayerTest, HitStunsShakesAndGrantsImmunity) {
    AddGround();
    ASSERT_TRUE(AddPlayer(Settings(kShakes)));
    game::ManPart* head = Parts().Head();
    const Vec3 before = head->Rigidbody()->Velocity();
    player->OnDamage({0, 0, 60});
    ExpectVec(head->Rigidbody()->Velocity() - before, Vec3{0, 0, 60} / head->Rigidbody()->Mass(), 1e-3f);
    EXPECT_NEAR(player->DamageMotionCountDown(), 0.36f, 1e-5f);
    EXPECT_FLOAT_EQ(player->DamageIgnoreCountDown(), 0.1f);
    ASSERT_TRUE(levelComponent->GetCameraVibrationState());
    EXPECT_NEAR(levelComponent->GetCameraVibrationState()->Size, 0.2f, 1e-5f);

    for (int i = 0; i < 6; ++i) PlayerStep(false);  // 0.05 s
    const float stun = player->DamageMotionCountDown();
    player->OnDamage({0, 0, 100});
    EXPECT_FLOAT_EQ(player->DamageMotionCountDown(), stun);

    for (int i = 0; i < 7; ++i) PlayerStep(false);  // past 0.1 s
    player->OnDamage({0, 0, 100});
    EXPECT_NEAR(player->DamageMotionCountDown(), 0.6f, 1e-5f);

    // Nothing and a broken vector are no hits.
    for (int i = 0; i < 13; ++i) PlayerStep(false);
    const float left = player->DamageMotionCountDown();
    player->OnDamage({0, 0, 0});
    player->OnDamage({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_FLOAT_EQ(player->DamageMotionCountDown(), left);
}

// A running player meets a standing enemy: the enemy takes the player's whole velocity times
// the factor (one settlement per enemy however many parts touched), the player takes nothing,
// and the shake of the hit dealt is asked for.
TEST_F(PlayerTest, RunningPlayerHitsAStandingEnemy) {
    AddGround();
    auto* enemy = AddEnemy({0, 0.8f, 6});  // out of reach: the contact is told by hand
    auto* collider = enemy->GetGameObject()->AddComponent<engine::SphereCollider>();
    ASSERT_TRUE(AddPlayer(Settings(kShakes)));
    player->knockBackPowerFactor = 15;  // a hit of about 60: a shake of some size
    for (int i = 0; i < 12; ++i) {  // long enough for the controller's velocity average to settle
        for (game::ManPart* p : man->EnumerateParts()) p->Rigidbody()->SetVelocity({0, -0.5f, 4});
        PlayerStep(true, {0.5f, 0.5f});
    }
    ASSERT_EQ(control->PrevMotion(), game::ManControl::Motion::Sprint);

    const Vec3 vP = control->Velocity();
    ASSERT_GT(glm::length(vP), 1.0f);
    player->OnTriggerEnterPart(*Parts().Hips(), *collider);
    player->OnTriggerEnterPart(*Parts().Head(), *collider);  // the same enemy again: not counted
    PlayerStep(true, {0.5f, 0.5f});

    ASSERT_EQ(enemy->damages.size(), 1u);
    const Vec3 expected{vP.x * 15, std::fabs(vP.y) * 15, vP.z * 15};
    ExpectVec(enemy->damages[0], expected, 1e-3f);
    EXPECT_EQ(player->DamageMotionCountDown(), 0);
    const float t = player->damageMotionSettings.CalculateTime(glm::dot(expected, expected));
    ASSERT_TRUE(levelComponent->GetCameraVibrationState());
    EXPECT_GT(levelComponent->GetCameraVibrationState()->Size, 0.05f);
    EXPECT_NEAR(levelComponent->GetCameraVibrationState()->Size, player->damageMotionSettings.CalculateRatio(t), 1e-4f);

    // Settled: the next step deals nothing more, and a dead enemy is not recorded at all.
    PlayerStep(true, {0.5f, 0.5f});
    EXPECT_EQ(enemy->damages.size(), 1u);
    enemy->SetIsDead(true);
    player->OnTriggerEnterPart(*Parts().Hips(), *collider);
    PlayerStep(true, {0.5f, 0.5f});
    EXPECT_EQ(enemy->damages.size(), 1u);
}

// A running enemy body meets the standing player: the player is pushed by the enemy's share
// times the factor and its attack factor and stunned for the time that hit gives; the standing
// player deals nothing.
TEST_F(PlayerTest, RunningEnemyHitsAStandingPlayer) {
    AddGround();
    auto* enemy = AddEnemyBody({0, 0, 1.4f});
    ASSERT_TRUE(enemy);
    enemy->attackFactor = 2;
    ASSERT_TRUE(AddPlayer(Settings(kShakes)));
    player->knockBackPowerFactor = 3;
    auto* enemyControl = static_cast<game::ManControl0*>(enemy->control.Get());
    auto* enemyMan = enemy->GetGameObject()->GetComponent<game::Man>();
    for (int i = 0; i < 12; ++i) {
        for (game::ManPart* p : enemyMan->EnumerateParts()) p->Rigidbody()->SetVelocity({0, 1, -5});
        enemyControl->ManualFixedUpdate(dt, game::ManControl::Motion::Sprint, {0, 0, 0}, 1);
        PlayerStep(false);
    }
    ASSERT_EQ(enemy->PrevMotion(), game::ManControl::Motion::Sprint);

    const Vec3 vE = enemy->Velocity();
    const float sP = glm::length(control->Velocity());
    ASSERT_GT(glm::length(vE), 1.0f);
    player->OnTriggerEnterPart(*Parts().Hips(), *enemyMan->Parts().Hips()->GetGameObject()->GetComponent<engine::Collider>());
    PlayerStep(false);

    const Vec3 toPlayer = Player::TackleDamage(vE, sP, 3 * 2);
    ASSERT_GT(glm::length(toPlayer), 1.0f);
    const float t = player->damageMotionSettings.CalculateTime(glm::dot(toPlayer, toPlayer));
    EXPECT_NEAR(player->DamageMotionCountDown(), t - dt, 1e-5f);
    EXPECT_NEAR(player->DamageIgnoreCountDown(), player->damageInterval, 1e-6f);
    ASSERT_EQ(enemy->damages.size(), 1u);
    ExpectVec(enemy->damages[0], {0, 0, 0});
    // Stunned: the body goes limp until the spell is over, pointer or not.
    EXPECT_TRUE(player->IsStunned());
    PlayerStep(true, {0.5f, 0.5f});
    EXPECT_EQ(control->PrevMotion(), game::ManControl::Motion::None);
    for (int i = 0; i < 240 && player->IsStunned(); ++i) PlayerStep(false);
    EXPECT_FALSE(player->IsStunned());
}

// The body may go without ground for fallDeathThreshold seconds; one step more and it is dead.
TEST_F(PlayerTest, DeathAfterGoingWithoutGroundTooLong) {
    for (bool ground : {false, true}) {
        SCOPED_TRACE(ground);
        Fresh();
        if (ground) AddGround();
        ASSERT_TRUE(AddPlayer(Settings(kShakes)));
        player->fallDeathThreshold = 0.5f;
        for (int i = 0; i < 60; ++i) PlayerStep(false);  // 0.5 s
        EXPECT_FALSE(player->IsDead());
        for (int i = 0; i < 120; ++i) PlayerStep(false);
        EXPECT_EQ(player->IsDead(), !ground);
        EXPECT_EQ(player->GetDeathCause(), ground ? Player::DeathCause::None : Player::DeathCause::Fall);
    }
}

// The thrust ramp runs while sprinting on the ground and starts again after a time without it.
TEST_F(PlayerTest, ThrustRampNeedsGroundedRunning) {
    AddGround();
    ASSERT_TRUE(AddPlayer(Settings(kShakes)));
    player->maxThrustForce = 5;
    float most = 0;
    for (int i = 0; i < 240; ++i) {
        PlayerStep(true, {0.5f, 0.5f});
        most = std::max(most, player->ThrustCount());
    }
    EXPECT_GT(most, 10 * dt);
    PlayerStep(false, {0.5f, 0.5f});
    EXPECT_EQ(player->ThrustCount(), 0);
}

// The whole road on real bodies: the player runs into a standing enemy, the physics tells the
// tackle trigger's contact, and the next step settles it into a push along the player's run.
TEST_F(PlayerTest, TackleOfARealRun) {
    AddGround();
    auto* enemy = AddEnemyBody({0, 0, 3});
    ASSERT_TRUE(enemy);
    ASSERT_TRUE(AddPlayer(Settings(kShakes)));
    player->knockBackPowerFactor = 1;
    auto* enemyControl = enemy->control.Get();
    for (int i = 0; i < 480 && enemy->damages.empty(); ++i) {
        enemyControl->ManualFixedUpdate(dt, game::ManControl::Motion::Idle, player->Position(), 1);
        PlayerStep(true, {0.5f, 0.5f});
    }
    ASSERT_FALSE(enemy->damages.empty()) << "no contact within 4 s";
    const Vec3 d = enemy->damages[0];
    EXPECT_TRUE(math::IsFinite(d));
    EXPECT_GT(d.z, 0.5f);  // along the run, which hit a body at rest
    EXPECT_GE(d.y, 0.0f);
    EXPECT_EQ(player->DamageMotionCountDown(), 0);  // an idle enemy deals nothing
}
