// Steering: the heading laws of each generation, the pointer delta, aim assistance's hold and
// drop, quick turns by swipe and by release, and the signed angle the laws rest on.
#include "PlayerFixture.h"

#include <cmath>

using engine::Vec2;
using engine::Vec3;
using game::Player;
using namespace player_test;
namespace math = engine::math;

namespace {

constexpr const char* kNoAssist = R"({"version": %d})";

std::string Format(const char* f, int v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Aim assistance within 10 m and 30 degrees for drags of at most 2 degrees a step.
constexpr const char* kAssist = R"({"version": %d,
    "aimAssist": {"enable": true, "maxAngle": 30, "maxDistance": 10, "assistThreshold": 2,
                  "timeout": 0.25, "cooldown": 0.5},
    "quickTurn": {"trigger": 0}})";

}  // namespace

// The vectors of a straight run differ in the last bits; their cosine can round above 1.
TEST(SignedAngle, NearlyParallelVectorsGiveAFiniteSmallAngle) {
    struct Case {
        Vec3 a, b;
        float angle;
    } cases[] = {
        {{0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}, 0},
        {math::Normalized({1, 0, 1e-7f}), {1, 0, 0}, 0},
        {math::Normalized({0.3f, 0, 0.7f}), math::Normalized({0.3000001f, 0, 0.7f}), 0},
        {Heading(33.3f), Heading(33.3f) * 1.0000001f, 0},
        {Heading(-120), Heading(-119.9f), 0.1f},
        {Heading(10), Heading(9.9f), -0.1f},
    };
    for (const Case& c : cases) {
        const float a = math::SignedAngleUp(c.a, c.b);
        EXPECT_TRUE(std::isfinite(a)) << c.a.x << " " << c.a.z;
        EXPECT_NEAR(a, c.angle, 0.03f) << c.a.x << " " << c.a.z;
    }
}

// Generation 14 turns the previous heading without bound; 15 and later turn the body heading
// by the drag plus the heading's lead, and the lead never exceeds 150 degrees.
TEST_F(PlayerTest, HeadingLawsOfTheGenerations) {
    struct Case {
        int version;
        float previous, dragX, expected;  // degrees from the body heading; drag in screen units
    } cases[] = {
        {14, 0, 0.01f, 1},      // sensitivity 100: 0.01 units turn 1 degree
        {14, 40, 0.1f, 50},     //
        {14, 140, 0.3f, 170},   // no limit
        {15, 40, 0.1f, 50},     //
        {15, 140, 0.3f, 150},   // lead limited: 150, not 170
        {15, -140, -0.3f, -150},
        {16, 140, 0.3f, 150},
        {20, -20, 0.05f, -15},
        {21, 140, 0.3f, 150},  // the filtered body heading
        {24, 10, -0.2f, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "generation " << c.version << " previous " << c.previous);
        Fresh();
        ASSERT_TRUE(AddPlayer(Settings(Format(kNoAssist, c.version).c_str())));
        const float body = AngleOf(math::HorizontalDirection(control->Forward()));
        player->SetForward(Heading(body + c.previous));
        const Vec3 f = player->CalcForward(dt, true, {c.dragX, 0}, 100, enemies, nullptr);
        EXPECT_NEAR(glm::length(f), 1, 1e-4f);
        EXPECT_NEAR(math::DeltaAngle(body + c.expected, AngleOf(f)), 0, 0.01f);
    }
}

// Up to generation 15 each step turns by the pointer's movement since the previous step; from
// 16 on every step of a frame turns by the whole movement since the last frame.
TEST_F(PlayerTest, PointerDeltaPerStepOrSinceTheLastFrame) {
    for (auto [version, turned] : {std::pair{15, 5.0f}, std::pair{16, 10.0f}}) {
        SCOPED_TRACE(version);
        Fresh();
        ASSERT_TRUE(AddPlayer(Settings(Format(kNoAssist, version).c_str())));
        const float start = AngleOf(player->Forward());
        PlayerStep(true, {0.5f, 0.5f}, false);  // the press
        FrameEnd();
        PlayerStep(true, {0.55f, 0.5f}, false);  // two steps of the next frame
        PlayerStep(true, {0.55f, 0.5f}, false);
        EXPECT_NEAR(AngleOf(player->Forward()) - start, turned, 0.01f);
        EXPECT_NEAR(player->PointerDeltaSum().x, 0.05f, 1e-6f);
    }
}

// A release and a new press with no frame ended in between (frames shorter than a step): the
// new press must not measure itself against the old press's movement.
TEST_F(PlayerTest, NewPressIgnoresTheOldPressesMovement) {
    ASSERT_TRUE(AddPlayer(Settings(Format(kNoAssist, 24).c_str())));
    PlayerStep(true, {0.5f, 0.5f}, false);
    FrameEnd();
    PlayerStep(true, {0.8f, 0.5f}, false);  // a drag of 30 degrees
    FrameEnd();
    PlayerStep(false, {0.8f, 0.5f}, false);  // released ...
    PlayerStep(true, {0.8f, 0.5f}, false);   // ... and pressed again before the frame ends
    const float before = AngleOf(player->Forward());
    PlayerStep(true, {0.8f, 0.5f}, false);
    EXPECT_NEAR(AngleOf(player->Forward()), before, 0.01f);
}

// A straight run on the real body: the heading and the body stay finite every step.
TEST_F(PlayerTest, StraightRunStaysFinite) {
    AddGround();
    ASSERT_TRUE(AddPlayer(Settings(Format(kNoAssist, 24).c_str())));
    for (int i = 0; i < 240; ++i) {
        PlayerStep(true, {0.5f, 0.5f});
        if (i % 2) FrameEnd();
        ASSERT_TRUE(math::IsFinite(player->Forward())) << "step " << i;
        ASSERT_NEAR(glm::length(player->Forward()), 1, 1e-3f) << "step " << i;
        ASSERT_TRUE(math::IsFinite(player->Position())) << "step " << i;
    }
    EXPECT_GT(player->Position().z, 1.0f);  // it ran
}

// Generation 16 takes the enemy within reach most in front; a large drag takes none.
TEST_F(PlayerTest, AimAssist16TakesTheEnemyMostInFront) {
    AddEnemy({-2, 0, 2});                     // nearest, 45 degrees off
    auto* front = AddEnemy({1, 0, 6});        // 9.5 degrees off
    AddEnemy({0, 0, 12});                     // straight ahead, out of reach
    ASSERT_TRUE(AddPlayer(Settings(Format(kAssist, 16).c_str())));
    const Vec3 c = math::HorizontalDirection(control->Forward());
    const game::CameraSettings settings = Settings(Format(kAssist, 16).c_str());
    const game::AimAssistSettings& aim = settings.AimAssist();
    EXPECT_EQ(player->FindAimAssistTarget16(aim, enemies, 1.5f, c), front);
    EXPECT_EQ(player->FindAimAssistTarget16(aim, enemies, 2.5f, c), nullptr);
    // The heading points at it, turned by the small drag.
    const Vec3 f = player->CalcForward(dt, true, {0.01f, 0}, 100, enemies, nullptr);
    EXPECT_NEAR(AngleOf(f), AngleOf(math::HorizontalDirection(front->Position() - player->Position())) + 1, 0.05f);
}

// Generation 17 holds its target up to 1.5 times the reach; beyond, the nearest in reach wins.
TEST_F(PlayerTest, AimAssist17HoldsUpToHalfAgainItsReach) {
    for (auto [heldAt, keeps] : {std::pair{1.4f, true}, std::pair{1.6f, false}}) {
        SCOPED_TRACE(heldAt);
        Fresh();
        auto* held = AddEnemy({0, 0, 5});
        auto* other = AddEnemy({1, 0, 7});
        ASSERT_TRUE(AddPlayer(Settings(Format(kAssist, 17).c_str())));
        player->CalcForward(dt, true, {0, 0}, 100, enemies, nullptr);
        ASSERT_EQ(player->LastAimAssistTarget(), held);
        held->GetTransform()->SetPosition(player->Position() + Vec3{0, 0, 10 * heldAt});
        player->CalcForward(dt, true, {0, 0}, 100, enemies, nullptr);
        EXPECT_EQ(player->LastAimAssistTarget(), keeps ? static_cast<game::Enemy*>(held) : other);
    }
}

// Generation 21 measures how far an enemy appears beside the player from the camera, not from
// the heading: an enemy right beside the player but seen almost behind him from far back counts.
TEST_F(PlayerTest, AimAssist21MeasuresTheAngleFromTheCamera) {
    auto* beside = AddEnemy({2, 0, 0});
    ASSERT_TRUE(AddPlayer(Settings(Format(kAssist, 21).c_str())));
    AddCamera({0, 2, -60});
    const Vec3 c = math::HorizontalDirection(control->Forward());
    const game::CameraSettings s = Settings(Format(kAssist, 21).c_str());
    EXPECT_EQ(player->FindAimAssistTarget16(s.AimAssist(), enemies, 0, c), nullptr);  // 90 degrees off the heading
    EXPECT_EQ(player->FindAimAssistTarget21(s.AimAssist(), enemies, 0, camera), beside);
    // A large drag takes none and starts the cool-down.
    EXPECT_EQ(player->FindAimAssistTarget21(s.AimAssist(), enemies, 3, camera), nullptr);
    EXPECT_FLOAT_EQ(player->AimAssistCooldown(), 0.5f);
}

// Generation 21 holds a target (handed over by a finished quick turn) while it stays within
// 1.5 times the reach and twice the angle; outside, for Timeout seconds more, then it cools down.
TEST_F(PlayerTest, AimAssist21HoldsWithinItsZoneThenTimesOut) {
    auto* e = AddEnemy({5, 0, 0.5f});
    ASSERT_TRUE(AddPlayer(Settings(R"({"version": 21,
        "aimAssist": {"enable": true, "maxAngle": 30, "maxDistance": 10, "assistThreshold": 2,
                      "timeout": 0.25, "cooldown": 0.5},
        "quickTurn": {"trigger": 1, "pointerMoveThreshold": 10}})")));
    AddCamera({0, 2, -6});
    const float step = 0.125f;
    player->CalcForward(step, true, {0.2f, 0}, 100, enemies, camera);  // a swipe to the right
    ASSERT_EQ(player->QuickTurnTarget(), e);
    player->CheckQuickTurnTarget(21, 30, true, math::HorizontalDirection(e->Position() - player->Position()));
    ASSERT_EQ(player->QuickTurnTarget(), nullptr);
    ASSERT_EQ(player->LastAimAssistTarget(), e);  // finished with the finger down: handed over

    player->CalcForward(step, true, {0, 0}, 100, enemies, camera);
    EXPECT_EQ(player->LastAimAssistTarget(), e);
    e->GetTransform()->SetPosition({0, 0, 20});  // beyond 1.5 times the reach
    for (bool held : {true, true, false}) {
        player->CalcForward(step, true, {0, 0}, 100, enemies, camera);
        EXPECT_EQ(player->LastAimAssistTarget(), held ? e : nullptr);
    }
    EXPECT_FLOAT_EQ(player->AimAssistCooldown(), 0.5f);
}

// Generation 24 holds its target at any distance until a large drag; then no target is taken
// until the cool-down has run out without another large drag.
TEST_F(PlayerTest, AimAssist24HoldsUntilALargeDragThenCoolsDown) {
    auto* e = AddEnemy({0, 0, 5});
    ASSERT_TRUE(AddPlayer(Settings(Format(kAssist, 24).c_str())));
    const float step = 0.125f;
    player->CalcForward(step, true, {0, 0}, 100, enemies, nullptr);
    ASSERT_EQ(player->LastAimAssistTarget(), e);
    e->GetTransform()->SetPosition({0, 0, 100});  // far out of reach: still held
    player->CalcForward(step, true, {0.01f, 0}, 100, enemies, nullptr);
    EXPECT_EQ(player->LastAimAssistTarget(), e);
    e->GetTransform()->SetPosition({0, 0, 5});

    player->CalcForward(step, true, {0.03f, 0}, 100, enemies, nullptr);  // 3 degrees: dropped
    EXPECT_EQ(player->LastAimAssistTarget(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        player->CalcForward(step, true, {0, 0}, 100, enemies, nullptr);
        EXPECT_EQ(player->LastAimAssistTarget(), nullptr) << i * step << " s";
    }
    player->CalcForward(step, true, {0.03f, 0}, 100, enemies, nullptr);  // another large drag: anew
    for (int i = 1; i <= 3; ++i) {
        player->CalcForward(step, true, {0, 0}, 100, enemies, nullptr);
        EXPECT_EQ(player->LastAimAssistTarget(), nullptr) << i * step << " s";
    }
    player->CalcForward(step, true, {0, 0}, 100, enemies, nullptr);  // 0.5 s without one
    EXPECT_EQ(player->LastAimAssistTarget(), e);
    // Lifting the finger lets go.
    player->CalcForward(step, false, {0, 0}, 100, enemies, nullptr);
    EXPECT_EQ(player->LastAimAssistTarget(), nullptr);
}

// A swipe turns to the nearest enemy on its side, wherever it stands; a small one does nothing.
TEST_F(PlayerTest, SuperSwipeTurnsToTheNearestEnemyOnItsSide) {
    auto* left = AddEnemy({-2, 0, 1});
    auto* behindRight = AddEnemy({3, 0, -3});
    AddEnemy({5, 0, 5});
    const char* json = R"({"version": 24, "quickTurn": {"trigger": 1, "pointerMoveThreshold": 10}})";
    struct Case {
        float dragX;
        game::Enemy* target;
    } cases[] = {{0.05f, nullptr}, {0.2f, behindRight}, {-0.2f, left}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragX);
        if (player) engine::DestroyImmediate(root);
        ASSERT_TRUE(AddPlayer(Settings(json)));
        const Vec3 f = player->CalcForward(dt, true, {c.dragX, 0}, 100, enemies, nullptr);
        EXPECT_EQ(player->QuickTurnTarget(), c.target);
        if (c.target) {
            EXPECT_NEAR(math::DeltaAngle(AngleOf(f), AngleOf(math::HorizontalDirection(c.target->Position() - player->Position()))), 0, 0.5f);
        }
    }
}

// On release the player turns to the enemy most in front; the real body turns until its heading
// is within half of aim assistance's angle, or within the quick turn's own completion angle
// when that angle is 0 (aim assistance off), where the turn used to run until the body happened
// to face the enemy exactly. The heading is generation 24's: the body's forward averaged over
// 30 steps, followed here beside the player.
TEST_F(PlayerTest, PointerReleaseTurnEndsWithinItsCompletionAngle) {
    struct Case {
        const char* json;
        float within;
    } cases[] = {
        {R"({"version": 24, "aimAssist": {"maxAngle": 40}, "quickTurn": {"trigger": 2}})", 20},
        {R"({"version": 24, "quickTurn": {"trigger": 2}})", 15},
        {R"({"version": 24, "quickTurn": {"trigger": 2, "completionAngle": 5}})", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Fresh();
        AddGround();
        AddEnemy({-8, 0, -3});              // behind on the left
        auto* front = AddEnemy({6, 0, 4});  // 56 degrees to the right: most in front
        ASSERT_TRUE(AddPlayer(Settings(c.json)));
        game::LowPassFilter3 heading(30, control->Forward());
        auto step = [&](bool down) {
            const Vec3 h = math::HorizontalDirection(heading.Update(control->Forward()));
            const float angle = math::SignedAngleUp(h, math::HorizontalDirection(front->Position() - player->Position()));
            PlayerStep(down, {0.5f, 0.5f});
            return std::fabs(angle);
        };
        step(true);
        FrameEnd();
        step(false);
        ASSERT_EQ(player->QuickTurnTarget(), front);
        float angle = 180, previous = 180;
        int steps = 0;
        for (; steps < 600 && player->IsQuickTurning(); ++steps) {
            previous = angle;
            angle = step(false);
            if (steps % 2) FrameEnd();
        }
        EXPECT_FALSE(player->IsQuickTurning()) << "still turning after 5 s, " << angle << " degrees off";
        EXPECT_LE(angle, c.within);     // it ended within its angle ...
        EXPECT_GT(previous, c.within);  // ... as soon as the body got there
        EXPECT_GT(steps, 10);           // which took the body a while
        EXPECT_EQ(player->LastAimAssistTarget(), nullptr);  // released: nothing handed on
    }
}

// Generation 24 with release turns starts by turning to the enemy most in front.
TEST_F(PlayerTest, Generation24StartsTurningToTheEnemyMostInFront) {
    AddEnemy({0, 0, -3});
    auto* front = AddEnemy({-4, 0, 9});
    ASSERT_TRUE(AddPlayer(Settings(R"({"version": 24, "aimAssist": {"enable": true}, "quickTurn": {"trigger": 2}})")));
    EXPECT_EQ(player->QuickTurnTarget(), front);
    Fresh();
    AddEnemy({-4, 0, 9});
    ASSERT_TRUE(AddPlayer(Settings(R"({"version": 23, "aimAssist": {"enable": true}, "quickTurn": {"trigger": 2}})")));
    EXPECT_EQ(player->QuickTurnTarget(), nullptr);
}

// The oldest generations aim at the nearest alive enemy and pick another 0.5 s after it died.
TEST_F(PlayerTest, AutomaticTargetOfGeneration13) {
    auto* far = AddEnemy({0, 0, 9});
    auto* near = AddEnemy({3, 0, 3});
    ASSERT_TRUE(AddPlayer(Settings(Format(kNoAssist, 13).c_str())));
    EXPECT_FALSE(player->ControlByForward());
    FrameEnd();
    EXPECT_EQ(player->TargetEnemy(), near);
    near->SetIsDead(true);
    for (int i = 0; i < 60; ++i) FrameEnd();  // 0.5 s
    EXPECT_EQ(player->TargetEnemy(), near);
    FrameEnd();
    EXPECT_EQ(player->TargetEnemy(), far);
    // Its heading is the body's, whatever the drag.
    PlayerStep(true, {0.5f, 0.5f}, false);
    PlayerStep(true, {0.9f, 0.5f}, false);
    EXPECT_NEAR(math::DeltaAngle(AngleOf(player->Forward()), AngleOf(control->Forward())), 0, 0.01f);
}
