// The level camera of every generation, its shake, and the attenuation of positional sound. The
// player is the real Player on a stand-in controller whose position and heading the test sets.
#include "game/level/LevelFixture.h"

#include "engine/core/Random.h"

#include <cmath>
#include <limits>
#include <ostream>

using engine::Vec3;
using game::Level;
using namespace level_test;
namespace math = engine::math;

namespace {

std::string CameraJson(int version, float positionSmoothing, float rotationSmoothing, int denoiseFrames = 1) {
    return "{\"cameraSettings\": {\"version\": " + std::to_string(version) + ", \"offset\": [0, 2, -3], " +
           "\"denoiseFrames\": " + std::to_string(denoiseFrames) + ", \"positionSmoothing\": " +
           std::to_string(positionSmoothing) + ", \"rotationSmoothing\": " + std::to_string(rotationSmoothing) + "}}";
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

class LevelCamera : public LevelTest {
protected:
    StubControl* StartCamera(int version, float ps, float rs) {
        UseSettings(CameraJson(version, ps, rs));
        return StartWithStubPlayer();
    }
    Vec3 CameraPosition() const { return camera->GetTransform()->Position(); }
};

TEST_F(LevelCamera, StartsBehindAndAboveThePlayerLookingAtHim) {
    StartCamera(24, 5, 5);
    ExpectNear(CameraPosition(), {0, 2, -3});
    ExpectNear(level->GetCameraState14().Position, {0, 2, -3});
    ExpectNear(camera->GetTransform()->Forward(), math::Normalized({0, -2, 3}));
}

TEST_F(LevelCamera, Generation14WithoutSmoothingKeepsItsPlaceBesideARunner) {
    // The relative position is smoothed against the player as it stood at the last step: with no
    // smoothing the camera keeps its offset instead of standing still in the world.
    StubControl* c = StartCamera(14, 0, 0);
    for (int i = 1; i <= 240; ++i) {
        c->SetPosition({0, 0, 0.05f * i});
        level->UpdateCamera14(dt, 0, 0);
    }
    ExpectNear(CameraPosition() - c->Position(), {0, 2, -3});
}

TEST_F(LevelCamera, NewerGenerationsSnapToTheWantedOffsetWhenSmoothingIsWhole) {
    for (int version : {14, 15}) {
        SCOPED_TRACE(version);
        StubControl* c = StartCamera(version, 200, 200);
        c->SetPosition({4, 1, 5});
        level->GetPlayer()->SetForward({1, 0, 0});  // heading +x: behind is -x
        if (version == 14)
            level->UpdateCamera14(dt, 200, 200);
        else
            level->UpdateCamera15(dt, 200, 200);
        ExpectNear(CameraPosition(), Vec3{4, 1, 5} + Vec3{-3, 2, 0});
        ExpectNear(camera->GetTransform()->Forward(), math::Normalized({3, -2, 0}));
        // Start anew for the next generation.
        engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
    }
}

TEST_F(LevelCamera, Generation15HoldsTheOffsetsHeightThroughATurn) {
    StubControl* c = StartCamera(15, 3, 3);
    for (int i = 0; i < 360; ++i) {
        const float heading = static_cast<float>(i);  // one degree per step, a full turn
        level->GetPlayer()->SetForward(math::AngleAxis(heading, math::Up) * math::Forward);
        c->SetPosition({0.01f * i, 0.3f * std::sin(0.1f * i), 0.02f * i});
        level->UpdateCamera15(dt, 3, 3);
        const float p0y = std::max(c->Position().y, 0.0f);
        ASSERT_NEAR(CameraPosition().y, p0y + 2, 1e-4) << i;
    }
    // Fallen below the field: the camera stays 2 m above height 0 and looks down at the body.
    c->SetPosition({0, -6, 0});
    level->UpdateCamera15(dt, 3, 3);
    EXPECT_NEAR(CameraPosition().y, 2, 1e-4);
    EXPECT_TRUE(math::IsFinite(camera->GetTransform()->Rotation()));
}

TEST_F(LevelCamera, StepDrivesTheNewerCameraWithQuickTurnOrPlainSmoothing) {
    StartCamera(15, 200, 200);
    level->GetPlayer()->SetForward({-1, 0, 0});
    level->ManualFixedUpdate(dt, false, {0, 0}, 100, nullptr);
    ExpectNear(CameraPosition(), {3, 2, 0});
}

TEST_F(LevelCamera, Generation13StandsStillWithoutTargetBeforeTheClear) {
    // The player picks its automatic target in its own rendered frame: until the first one it has
    // none, the level is not cleared, and the camera stays put however the player moves.
    AddEnemySpawner("Stub", {0, 0, 5});
    StubControl* c = StartCamera(13, 0, 0);
    const Vec3 start = CameraPosition();
    c->SetPosition({3, 0, 3});
    ASSERT_EQ(level->GetPlayer()->TargetEnemy(), nullptr);
    for (int i = 0; i < 30; ++i) level->UpdateCamera(1.0f / 60);
    ExpectNear(CameraPosition(), start);
    ASSERT_EQ(level->State(), Level::StateType::None);

    // From the first frame the enemy is the target: the camera swings behind the player, facing it.
    for (int i = 0; i < 120; ++i) level->ManualUpdate(1.0f / 60, nullptr, nullptr);
    ASSERT_EQ(level->GetPlayer()->TargetEnemy(), Spawned().at(0));
    const Vec3 toTarget = math::Normalized({-3, 0, 2});
    ExpectNear(CameraPosition(), Vec3{3, 2, 3} - 3.0f * toTarget, 1e-3f);
}

TEST_F(LevelCamera, Generation13FollowsTheClearHeadingAndIgnoresAHeadingOfNoLength) {
    StubControl* c = StartCamera(13, 0, 0);
    level->ManualUpdate(1.0f / 60, nullptr, nullptr);  // no enemies: cleared, heading +z kept
    ASSERT_EQ(level->State(), Level::StateType::Cleared);
    c->SetPosition({0, 0, 10});
    for (int i = 0; i < 120; ++i) level->ManualUpdate(1.0f / 60, nullptr, nullptr);
    ExpectNear(CameraPosition(), {0, 2, 7}, 1e-3f);

    // A camera that looked straight down when the level was cleared has no heading to keep: it
    // stays where it is (its look rotation would otherwise fall back to the world's forward).
    engine::DestroyImmediate(levelObject);
    levelObject = scene.CreateGameObject("Level");
    level = levelObject->AddComponent<game::Level>();
    c = StartWithStubPlayer();
    camera->GetTransform()->SetPositionAndRotation({5, 10, 5}, math::LookRotation({0, -1, 0}, {0, 0, 1}));
    level->ManualUpdate(1.0f / 60, nullptr, nullptr);
    ASSERT_EQ(level->State(), Level::StateType::Cleared);
    for (int i = 0; i < 10; ++i) level->ManualUpdate(1.0f / 60, nullptr, nullptr);
    ExpectNear(CameraPosition(), {5, 10, 5});
    EXPECT_TRUE(math::IsFinite(camera->GetTransform()->Rotation()));
}

// --- Shake --------------------------------------------------------------------------------------

struct ShakeRequest {
    float size;
    bool replaces;
};
void PrintTo(const ShakeRequest& r, std::ostream* os) { *os << r.size << (r.replaces ? " replaces" : " is dropped"); }

class CameraShake : public LevelCamera, public ::testing::WithParamInterface<ShakeRequest> {};

TEST_P(CameraShake, OnlyAStrongerRequestReplacesTheRunningShake) {
    StartCamera(24, 5, 5);
    level->PlayCameraVibration(0.3f, 1);
    for (int i = 0; i < 60; ++i) level->ApplyCameraState14(0.5f / 60);
    ASSERT_TRUE(level->GetCameraVibrationState());
    EXPECT_NEAR(level->GetCameraVibrationState()->CurrentSize(), 0.075f, 1e-4);  // 0.3 x (1 - 0.5)^2

    level->PlayCameraVibration(GetParam().size, 2);
    const auto& s = *level->GetCameraVibrationState();
    if (GetParam().replaces) {
        EXPECT_EQ(s.Size, GetParam().size);
        EXPECT_EQ(s.Time, 2);
        EXPECT_EQ(s.Count, 0);
    } else {
        EXPECT_EQ(s.Size, 0.3f);
        EXPECT_NEAR(s.Count, 0.5f, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, CameraShake,
                         ::testing::Values(ShakeRequest{0.1f, true}, ShakeRequest{0.05f, false},
                                           ShakeRequest{0.075f, false}));

TEST_F(LevelCamera, ShakeMovesInTheCameraPlaneWithinItsAmplitudeAndEnds) {
    StartCamera(24, 5, 5);
    level->PlayCameraVibration(0.2f, 0.5f);
    float largest = 0;
    for (int i = 0; i < 59; ++i) {
        const float before = level->GetCameraVibrationState()->CurrentSize();
        level->ApplyCameraState14(1.0f / 120);
        const Vec3 offset = CameraPosition() - level->GetCameraState14().Position;
        EXPECT_LE(glm::length(offset), before + 1e-5f);
        EXPECT_NEAR(glm::dot(offset, camera->GetTransform()->Forward()), 0, 1e-5);
        largest = std::max(largest, glm::length(offset));
    }
    EXPECT_GT(largest, 0.05f);
    level->ApplyCameraState14(1.0f / 60);
    EXPECT_FALSE(level->GetCameraVibrationState());
    ExpectNear(CameraPosition(), level->GetCameraState14().Position, 0);
}

TEST_F(LevelCamera, ShakeOfNoDurationIsNeutral) {
    StartCamera(24, 5, 5);
    level->PlayCameraVibration(0.5f, 0);
    EXPECT_EQ(level->GetCameraVibrationState()->CurrentSize(), 0);  // not 0/0
    // So it does not stand in the way of the next request, and it moves nothing.
    level->PlayCameraVibration(0.2f, 1);
    EXPECT_EQ(level->GetCameraVibrationState()->Size, 0.2f);
    level->PlayCameraVibration(0.5f, 0);
    level->ApplyCameraState14(0);
    EXPECT_FALSE(level->GetCameraVibrationState());
    ExpectNear(CameraPosition(), level->GetCameraState14().Position, 0);
    // Nor does a request that is not a number.
    level->PlayCameraVibration(std::numeric_limits<float>::quiet_NaN(), 1);
    level->PlayCameraVibration(1, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(level->GetCameraVibrationState());
}

// --- Positional sound ---------------------------------------------------------------------------

TEST_F(LevelCamera, SoundIsAttenuatedBeyondTheRootOfTheBaseDistance) {
    StartCamera(24, 5, 5);
    camera->GetTransform()->SetPosition({1, 1, 1});
    struct Case {
        Vec3 offset;
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{{0, 0, 3}, 10 * std::log10(3.0f / 9)},  // about -4.77 dB
                          Case{{0, 0, 6}, 10 * std::log10(3.0f / 36)},
                          Case{{1, 1, 0}, 0},                             // nearer than sqrt(3)
                          Case{{0, 0, 0}, 0},                             // on the camera
                          Case{{inf, 0, 0}, -80}}) {                      // nowhere: silent, no NaN
        const float a = level->CalcVolumeAttenuation(Vec3{1, 1, 1} + c.offset, 3);
        EXPECT_NEAR(a, c.expected, 1e-4) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
    EXPECT_NEAR(level->CalcVolumeAttenuation({1, 1, 4}, 3), -4.7712f, 1e-3);
}
