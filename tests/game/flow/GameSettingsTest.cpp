/*
 * Checks the settings records: their defaults, how JSON is laid over them, and the values computed
 * from them. Most tests read a record from inline JSON and then query its getters. The computed
 * parts are the vibration strength for a ratio, the interval that follows a challenger result and
 * the random choice of a challenger level.
 */
#include "game/flow/GameSettings.h"

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

using game::ChallengerSettings;
using game::GameSettings;

namespace {

// Reads the JSON over a default-constructed record, which is why keys left out keep their
// defaults. T must be default-constructible and known to ReadRecord.
template <class T>
T FromJson(const char* text) {
    T record;
    engine::ReadContext ctx;
    engine::ReadRecord(record, engine::Json::parse(text), ctx);
    return record;
}

// User data in which only the last challenger result is set; the rest stays as constructed.
game::UserData WithLastChallengerResult(int result) {
    game::UserData d;
    d.SetLastChallengerResult(result);
    return d;
}

}  // namespace

TEST(GameSettings, NewRecordHasTheDefaults) {
    const GameSettings s;
    EXPECT_EQ(s.AdsSettings().IntrSkipLevels(), 3);
    EXPECT_EQ(s.AdsSettings().IntrIntervalCleared(), 60.0f);
    EXPECT_EQ(s.AdsSettings().IntrIntervalFailed(), 120.0f);
    EXPECT_EQ(s.PlayerPrefabName(), "Player0");
    EXPECT_EQ(s.SoundTableName(), "SoundTable_0");
    // These names are empty by default, unlike the player prefab and the sound table above. Taking
    // their addresses compiles only while the getters return references and not temporary strings.
    for (const std::string* name : {&s.EnemyTableName(), &s.TargetCursorPrefabName(), &s.ChallengerProfileTableName(),
                                    &s.ViewTableName(), &s.SkinTableName(), &s.AvatarTableName()})
        EXPECT_TRUE(name->empty());
    EXPECT_EQ(s.PointerSensitivityX(), 100.0f);
    EXPECT_FALSE(s.EnableFriendlyAttack());
    EXPECT_FALSE(s.DisableFriendlyAttackMotionFactor());
    EXPECT_EQ(s.TimeScale(), 1.0f);
    EXPECT_EQ(s.PhysicsFps(), 120);
    EXPECT_FALSE(s.EnableEnemyCursor());
    EXPECT_EQ(s.PseudoRankingPlayersCount(), 0);
    EXPECT_FALSE(s.EnableOverrideMainUiRenderMode());
    EXPECT_EQ(s.OverrideMainUiRenderMode(), GameSettings::CanvasRenderMode::ScreenSpaceOverlay);

    const game::CameraSettings& c = s.CameraSettings();
    EXPECT_EQ(c.Version(), 0);
    EXPECT_EQ(c.Offset(), engine::Vec3(0, 2, -3));
    EXPECT_EQ(c.DenoiseFrames(), 10);
    EXPECT_EQ(c.PositionSmoothing(), 0.0f);
    EXPECT_FALSE(c.AttackVibration().Enable());
    EXPECT_FALSE(c.AimAssist().Enable());
    EXPECT_EQ(c.QuickTurn().Trigger(), game::QuickTurnSettings::TriggerType::None);

    EXPECT_FALSE(s.ChallengerSettings().Enable());
    EXPECT_TRUE(s.ChallengerSettings().LevelNames().empty());
}

TEST(GameSettings, NestedRecordsReadTheirAuthoredKeys) {
    const auto s = FromJson<GameSettings>(R"({
        "adsSettings": {"intrSkipLevels": 5, "intrIntervalFailed": 90},
        "physicsFps": 240,
        "overrideMainUiRenderMode": 1,
        "cameraSettings": {"version": 24, "offset": [0, 3, -4],
            "damageVibration": {"enable": true, "sizeMin": 0.1, "sizeMax": 0.5, "timeMin": 0.2, "timeMax": 0.6},
            "aimAssist": {"enable": true, "maxAngle": 45, "cooldown": 0.5},
            "quickTurn": {"trigger": 2, "pointerMoveThreshold": 0.3}},
        "challengerSettings": {"enable": true, "winInterval": 4, "loseInterval": 2, "levelNames": ["Ch1"]}
    })");
    EXPECT_EQ(s.AdsSettings().IntrSkipLevels(), 5);
    EXPECT_EQ(s.AdsSettings().IntrIntervalCleared(), 60.0f);  // unauthored keys keep their defaults
    EXPECT_EQ(s.AdsSettings().IntrIntervalFailed(), 90.0f);
    EXPECT_EQ(s.PhysicsFps(), 240);
    // Enum settings are authored as plain integers: 1 reads as ScreenSpaceCamera here, and the
    // trigger value 2 below as PointerRelease.
    EXPECT_EQ(s.OverrideMainUiRenderMode(), GameSettings::CanvasRenderMode::ScreenSpaceCamera);
    const game::CameraSettings& c = s.CameraSettings();
    EXPECT_EQ(c.Version(), 24);
    EXPECT_EQ(c.Offset(), engine::Vec3(0, 3, -4));
    // Defaults also survive inside a nested record that is only partly authored: cameraSettings is
    // present but does not mention this value.
    EXPECT_EQ(c.DenoiseFrames(), 10);
    EXPECT_TRUE(c.DamageVibration().Enable());
    // The two vibration records are separate, so enabling the damage one leaves the attack one
    // off.
    EXPECT_FALSE(c.AttackVibration().Enable());
    EXPECT_FLOAT_EQ(c.AimAssist().MaxAngle(), 45.0f);
    EXPECT_EQ(c.QuickTurn().Trigger(), game::QuickTurnSettings::TriggerType::PointerRelease);
    EXPECT_TRUE(s.ChallengerSettings().Enable());
    EXPECT_EQ(s.ChallengerSettings().LoseInterval(), 2);
}

TEST(GameSettings, UnknownKeyFailsTheRead) {
    // The misspelled key sits in a nested record, so the strict check has to reach below the top
    // level. If it were ignored, the version would silently stay at its default of 0.
    EXPECT_THROW(FromJson<GameSettings>(R"({"cameraSettings": {"versoin": 3}})"), engine::LoadError);
}

TEST(CameraVibrationSettings, RatioIsClampedBeforeInterpolating) {
    const auto v = FromJson<game::CameraVibrationSettings>(
        R"({"enable": true, "sizeMin": 1, "sizeMax": 3, "timeMin": 0.5, "timeMax": 1.5})");
    // Ratio 0.5 gives size 1 + 0.5 * (3 - 1) = 2 and time 0.5 + 0.5 * (1.5 - 0.5) = 1. Ratios of
    // -2 and 7 are held to 0 and 1 and give the end values. NaN has to come out as the minimum,
    // which a plain std::clamp would not do, since it passes NaN through.
    struct Case {
        float r, size, time;
    } cases[] = {{0.0f, 1.0f, 0.5f}, {0.5f, 2.0f, 1.0f}, {1.0f, 3.0f, 1.5f}, {-2.0f, 1.0f, 0.5f},
                 {7.0f, 3.0f, 1.5f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(v.SizeAt(c.r), c.size) << c.r;
        EXPECT_FLOAT_EQ(v.TimeAt(c.r), c.time) << c.r;
    }
}

TEST(ChallengerSettings, IntervalByLastChallengerResult) {
    const auto s = FromJson<ChallengerSettings>(R"({"enable": true, "winInterval": 5, "loseInterval": 2})");
    // Results 0 and 1 both use the win interval and 2 uses the lose interval. Other values,
    // negative ones included, give the largest 32-bit integer instead of an authored interval.
    struct Case {
        int result, interval;
    } cases[] = {{0, 5}, {1, 5}, {2, 2}, {3, std::numeric_limits<std::int32_t>::max()},
                 {-1, std::numeric_limits<std::int32_t>::max()}};
    for (const Case& c : cases) EXPECT_EQ(s.GetInterval(WithLastChallengerResult(c.result)), c.interval) << c.result;
}

TEST(ChallengerSettings, RandomLevelNameIsUniformOverTheList) {
    EXPECT_FALSE(ChallengerSettings().GetRandomLevelName());  // due or not, no challenger level

    const auto s = FromJson<ChallengerSettings>(R"({"levelNames": ["Ch1", "Ch2", "Ch3"]})");
    engine::Random::InitState(99);
    std::map<std::string, int> counts;
    // value() throws if no name was drawn, so an empty result cannot go uncounted.
    for (int i = 0; i < 3000; ++i) ++counts[s.GetRandomLevelName().value()];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [name, n] : counts) {
        // Each name is expected 1000 times in 3000 draws with a standard deviation of about 26, so
        // the bounds of 150 either side leave wide room for chance but catch a skewed choice.
        EXPECT_GT(n, 850) << name;
        EXPECT_LT(n, 1150) << name;
    }
}
