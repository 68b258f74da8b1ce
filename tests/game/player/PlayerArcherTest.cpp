// The bow of Players/PlayerArcher on its real body: which enemy it turns to, the wait, the
// growing projectile between the hands and the shot, the cancel on a press, the five kept shots
// and the projectile passing its own shooter.
#include "PlayerFixture.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/player/PlayerArcherBullet.h"
#include "game/player/PlayerTypes.h"

#include <cmath>

using engine::Vec3;
using game::Player;
using game::PlayerArcherBullet;
using Motion = game::ManControl::Motion;
using namespace player_test;

class PlayerArcherTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        game::RegisterPlayerTypes();
    }
    /// The archer player on ground at the origin facing +z, started with the enemies so far.
    Player* AddArcher() {
        AddGround();
        if (!AddCharacter("Players/PlayerArcher", false)) return nullptr;
        player = root->GetComponent<Player>();
        EXPECT_TRUE(player && player->archerSettings.Enable() && player->archerSettings.Valid());
        player->ManualStart(*levelComponent, Settings(R"({"version": 24})"), enemies, true, {});
        return player;
    }
    /// A bare enemy with a body and a ball collider, which the projectile can hit.
    RecordingEnemy* AddTarget(const Vec3& at) {
        RecordingEnemy* e = AddEnemy(at);
        e->GetGameObject()->AddComponent<engine::SphereCollider>()->radius = 0.3f;
        e->GetGameObject()->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        return e;
    }
    /// Steps with the finger up until a shot is fired (true) or seconds pass.
    bool StepUntilShot(float seconds) {
        const auto& list = player->ArcherBullets();
        const PlayerArcherBullet* last = list.empty() ? nullptr : list.back().Get();
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            PlayerStep(false);
            if (!list.empty() && list.back().Get() != last) return true;
        }
        return false;
    }
    const Player::ArcherMoveState& State() const { return *player->GetArcherMoveState(); }
};

TEST_F(PlayerArcherTest, TurnsToTheEnemyMostInFrontWhateverItsDistance) {
    AddEnemy({3, 0, 3});     // 45 degrees right, near
    RecordingEnemy* front = AddEnemy({-2, 0, 15});  // 7.6 degrees left, far
    AddEnemy({0, 0, -4});    // behind
    ASSERT_NE(AddArcher(), nullptr);
    EXPECT_EQ(player->QuickTurnTarget(), nullptr);
    PlayerStep(false);
    EXPECT_EQ(player->QuickTurnTarget(), front);
    ASSERT_TRUE(player->GetArcherMoveState());
    // The drawing bow holds the turn even once the body faces its target.
    for (int i = 0; i < 240; ++i) {
        PlayerStep(false);
        ASSERT_EQ(player->QuickTurnTarget(), front) << i;
    }
}

TEST_F(PlayerArcherTest, WaitsThenDrawsAGrowingProjectileBetweenTheHandsThenShoots) {
    AddTarget({0, 1, 8});
    ASSERT_NE(AddArcher(), nullptr);
    const auto& s = player->archerSettings;
    // The wait: nothing in the hands yet.
    int waitSteps = 0;
    do {
        PlayerStep(false);
        ++waitSteps;
        EXPECT_FALSE(State().ChargingBullet);
    } while (State().WaitTime < s.FireWaitTime() && waitSteps < 200);
    EXPECT_NEAR(waitSteps * dt, s.FireWaitTime(), 1.5f * dt);
    // The draw: the ArcherFire pose, a projectile held at the hands' midpoint, growing.
    PlayerStep(false, {0, 0}, false);
    EXPECT_EQ(control->PrevMotion(), Motion::ArcherFire);
    PlayerArcherBullet* b = State().ChargingBullet.Get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner(), player);
    const Vec3 hands = (s.LeftHand()->Position() + s.RightHand()->Position()) * 0.5f;
    EXPECT_LT(glm::distance(b->GetTransform()->Position(), hands), 1e-4f);
    float last = b->GetTransform()->LocalScale().x;
    // 1 - (1 - r)^2 after one step of the draw.
    const float r = dt / s.FireChargeTime();
    EXPECT_NEAR(last, 1 - (1 - r) * (1 - r), 1e-4f);
    Step();
    int drawSteps = 1;
    while (State().ChargingBullet && drawSteps < 400) {
        PlayerStep(false);
        ++drawSteps;
        if (State().ChargingBullet) {
            const float scale = b->GetTransform()->LocalScale().x;
            EXPECT_GE(scale, last);
            last = scale;
        }
    }
    EXPECT_NEAR(drawSteps * dt, s.FireChargeTime(), 2 * dt);
    // Fired: in the list, flying under gravity towards the target; the rest begins.
    ASSERT_EQ(player->ArcherBullets().size(), 1u);
    EXPECT_EQ(player->ArcherBullets()[0].Get(), b);
    EXPECT_TRUE(b->rigidbody->UseGravity());
    EXPECT_GT(b->rigidbody->Velocity().z, 1);
    EXPECT_NEAR(State().IntervalCountdown, s.FireIntervalTime(), 1e-5f);
    EXPECT_EQ(State().WaitTime, 0);
    EXPECT_EQ(State().ChargeTime, 0);
}

TEST_F(PlayerArcherTest, APressDuringTheDrawDropsTheProjectileAndTheReleaseWaitsAgain) {
    AddTarget({0, 1, 8});
    ASSERT_NE(AddArcher(), nullptr);
    const auto& s = player->archerSettings;
    int steps = 0;
    while (!State().ChargingBullet && steps < 200) {
        PlayerStep(false);
        ++steps;
    }
    engine::Ref<PlayerArcherBullet> held(State().ChargingBullet.Get());
    ASSERT_TRUE(held);
    PlayerStep(true);
    EXPECT_FALSE(player->GetArcherMoveState());
    scene.ProcessDestroyQueue();
    EXPECT_FALSE(held);
    EXPECT_TRUE(player->ArcherBullets().empty());
    PlayerStep(false);
    ASSERT_TRUE(player->GetArcherMoveState());
    EXPECT_NEAR(State().WaitTime, dt, 1e-6f) << "the wait starts again";
    EXPECT_EQ(State().ChargeTime, 0);
    (void)s;
}

TEST_F(PlayerArcherTest, KeepsTheFiveLatestShots) {
    AddTarget({0, 1, 6});
    ASSERT_NE(AddArcher(), nullptr);
    player->archerSettings.fireWaitTime = 0;
    player->archerSettings.fireChargeTime = 0.02f;
    player->archerSettings.fireIntervalTime = 0;
    std::vector<engine::Ref<PlayerArcherBullet>> fired;
    for (int shot = 0; shot < 6; ++shot) {
        ASSERT_TRUE(StepUntilShot(1)) << shot;
        fired.push_back(player->ArcherBullets().back());
    }
    scene.ProcessDestroyQueue();
    ASSERT_EQ(player->ArcherBullets().size(), 5u);
    EXPECT_FALSE(fired[0]) << "the sixth shot destroyed the first";
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(fired[static_cast<size_t>(i)]);
        EXPECT_EQ(player->ArcherBullets()[static_cast<size_t>(i - 1)].Get(), fired[static_cast<size_t>(i)].Get());
    }
}

TEST_F(PlayerArcherTest, AFarTargetIsShotAtTheLeastSpeedAt45Degrees) {
    const Vec3 v = Player::CalcFireVelocity({0, 1, 0}, {30, 1, 0}, 10);
    EXPECT_NEAR(glm::length(v), std::sqrt(9.81f * 30), 1e-3f);
    EXPECT_NEAR(std::atan2(v.y, v.x) * engine::math::Rad2Deg, 45, 1e-2f);
    EXPECT_EQ(Player::CalcFireVelocity({0, 1, 0}, {0, 4, 0}, 10), Vec3(0, 0, 0)) << "straight above: no arc";
}

TEST_F(PlayerArcherTest, TheProjectilePassesItsShooterAndStillHitsAnEnemy) {
    RecordingEnemy* enemy = AddTarget({0, 1, 8});
    ASSERT_NE(AddArcher(), nullptr);
    auto t = engine::Resources::Load<engine::Template>("Players/PlayerArcherBullet");
    ASSERT_TRUE(t);
    engine::GameObject* go = engine::Instantiate(*t, {0, 1.3f, 1}, engine::math::Identity, level->GetTransform());
    auto* b = go->GetComponent<PlayerArcherBullet>();
    ASSERT_NE(b, nullptr);
    b->ManualStart(player);
    Step();
    b->Fire({0, 0, 8});
    engine::Collider* own = Parts().Hips()->GetGameObject()->GetComponent<engine::Collider>();
    ASSERT_NE(own, nullptr);
    b->OnContact(*own);
    EXPECT_FALSE(b->Done());
    EXPECT_EQ(player->DamageMotionCountDown(), 0) << "the shooter takes nothing";
    b->OnContact(*enemy->GetGameObject()->GetComponent<engine::SphereCollider>());
    EXPECT_TRUE(b->Done());
    ASSERT_EQ(enemy->damages.size(), 1u);
    // Along the flight, tipped up by 0.5, at the projectile's force.
    const Vec3 expected = glm::normalize(Vec3{0, 0.5f, 8}) * b->force;
    EXPECT_LT(glm::distance(enemy->damages[0], expected), 1e-3f);
    b->OnContact(*enemy->GetGameObject()->GetComponent<engine::SphereCollider>());
    EXPECT_EQ(enemy->damages.size(), 1u) << "once";
}

TEST_F(PlayerArcherTest, NoBowWithoutItsSettingsOrWhileStunned) {
    AddTarget({0, 1, 8});
    ASSERT_NE(AddArcher(), nullptr);
    for (int i = 0; i < 90; ++i) PlayerStep(false);
    ASSERT_TRUE(State().ChargingBullet || State().WaitTime > 0);
    // Stunned: the motion is None, the draw is dropped.
    player->OnDamage({0, 0, 60});
    PlayerStep(false);
    EXPECT_FALSE(player->GetArcherMoveState());
    // Off: nothing is ever drawn.
    player->archerSettings.enable = false;
    for (int i = 0; i < 240; ++i) PlayerStep(false);
    EXPECT_FALSE(player->GetArcherMoveState());
    EXPECT_TRUE(player->ArcherBullets().empty());
}
