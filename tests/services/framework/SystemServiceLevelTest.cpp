/*
 * Steps a hub by hand with ManualUpdate and records its level events through a sink instead of an
 * analytics back-end. The fixture loads the save data first, because play time and the save made
 * at level start work on that record. No ad network is set, so the interstitial call can be
 * checked for ending without a wait.
 */
#include "services/framework/SystemService.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quarn::Vimmo::SystemService;

namespace {

struct LevelEvent {
    std::string name;
    float levelTime, avgFrameTime;
};

class SystemServiceLevelTest : public testing::Test {
protected:
    void SetUp() override {
        engine::DataFolder::SetPath(folder.Path());
        service.SetInstallFolders(folder.Join("gone/app"), folder.Join("gone/app/assets"));
        service.SetLevelEventSink([this](const std::string& n, float t, float avg, double) { events.push_back({n, t, avg}); });
        service.LoadSaveDataAtStart(std::nullopt);
    }
    void TearDown() override { engine::DataFolder::SetPath(""); }

    zorbatek_test::TempFolder folder;
    engine::PreferenceStore store{folder.Join("prefs.json")};
    SystemService service{store};
    std::vector<LevelEvent> events;
};

}  // namespace

TEST_F(SystemServiceLevelTest, TheLevelClockRestartsAtEachStartAndTheEndsReportIt) {
    // This half second comes before the level starts, so it counts towards play time and not
    // towards the level. Four frames of 0.25 follow: level time 1.0, average 1.0 / 4 = 0.25, play
    // time 0.5 + 1.0 = 1.5.
    service.ManualUpdate(0.5f);
    bool opaque = false;
    service.SetOpaqueTextureApplier([&](bool on) { opaque = on; });
    service.OnLevelStart(true, true);
    EXPECT_TRUE(opaque);
    EXPECT_EQ(service.LevelTime(), 0);
    for (int i = 0; i < 4; ++i) service.ManualUpdate(0.25f);
    service.OnLevelFail(true);
    service.OnLevelEnd(false);  // not sent
    service.OnLevelEnd(true);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "vx_level_start");
    EXPECT_EQ(events[1].name, "vx_level_fail");
    EXPECT_FLOAT_EQ(events[1].levelTime, 1.0f);
    EXPECT_FLOAT_EQ(events[1].avgFrameTime, 0.25f);
    EXPECT_EQ(events[2].name, "vx_level_end");
    EXPECT_DOUBLE_EQ(service.CurrentSaveData().totalPlayTime, 1.5);
    // The start saved the record.
    EXPECT_NE(store.GetString(SystemService::SaveDataKey).find("\"totalPlayTime\":0.5"), std::string::npos);
}

// No frame lies between start and end, so the average has nothing to divide by and must come out
// as 0, not as a NaN.
TEST_F(SystemServiceLevelTest, AnEndInTheFirstFrameAveragesNoFrames) {
    service.OnLevelStart(true, false);
    service.OnLevelEnd(true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].avgFrameTime, 0);
}

TEST_F(SystemServiceLevelTest, TheShadowOverrideWinsUntilCleared) {
    std::vector<float> applied;
    service.SetShadowDistanceApplier([&](float d) { applied.push_back(d); });
    // The applier is called at once both times: with 16 for the override, then with the default
    // distance when it is cleared.
    service.SetShadowDistanceOverride(16);
    service.ClearShadowDistanceOverride();
    EXPECT_EQ(applied, (std::vector<float>{16, SystemService::ShadowDistanceNonCascaded}));
}

TEST_F(SystemServiceLevelTest, TheDebugButtonsCallTheDriverAndTheInterstitialEndsAtOnce) {
    int prev = 0, next = 0;
    // Calling an empty std::function throws, so a press without a listener has to be ignored.
    service.PressNextLevelButton();  // nobody listens yet
    service.OnPrevLevelButton = [&] { ++prev; };
    service.OnNextLevelButton = [&] { ++next; };
    service.PressPrevLevelButton();
    service.PressNextLevelButton();
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 1);

    engine::Scene scene("Ads");
    bool after = false;
    auto co = [&]() -> engine::Routine {
        co_await service.CoTryShowInterstitial(60, std::nullopt);
        after = true;
    };
    scene.Routines().Start(co());
    // No frame was ticked: the routine ran to its end inside Start. The request and its interval
    // are still recorded.
    EXPECT_TRUE(after);
    EXPECT_EQ(service.InterstitialRequestCount(), 1);
    EXPECT_FLOAT_EQ(service.LastInterstitialInterval(), 60);
}
