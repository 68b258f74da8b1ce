// The hub around the ad service: interstitial pacing, the one store review request, clocks that
// stand still while an ad plays, the rewarded calls, the no-connection window, and the log hook.
#include "services/framework/SystemService.h"

#include "../../engine/platform/TempFolder.h"
#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Reachability.h"
#include "services/framework/AdKeys.h"
#include "services/framework/AdService.h"
#include "services/framework/StoreReview.h"

#include <gtest/gtest.h>

using Quarn::Vimmo::AdFormat;
using Quarn::Vimmo::LocalReviewFlow;
using Quarn::Vimmo::SystemService;
using zorbatek_test::FakeAdNetwork;
using zorbatek_test::RecordingFirebase;

namespace {

// Supplies one id for each of the two ad formats the hub asks about. The ids differ, but the fake
// network ignores them and tells loads and shows apart by format alone.
class Keys : public Quarn::Vimmo::AdKeys {
public:
    std::optional<std::string> MaxInterstitialAdUnitId() const override { return "0123456789abcdef"; }
    std::optional<std::string> MaxRewardedAdUnitId() const override { return "fedcba9876543210"; }
};

// A hub that has finished its start routine, wired to a hand-driven ad network, a review flow and
// a recording analytics back-end. The service is declared after the store, network and review flow
// it is given, so it is destroyed before them.
class HubAdsTest : public testing::Test {
protected:
    // Every collaborator is put in place before ManualStart, and the single frame after it lets
    // the start routine finish. The A/B entry list is given but empty, so no test group is drawn
    // and no user property is sent.
    void SetUp() override {
        engine::DataFolder::SetPath(folder.Path());
        Quarn::Vimmo::AdKeys::SetGameClass([] { return std::make_unique<Keys>(); });
        service.SetInstallFolders(folder.Join("gone/app"), folder.Join("gone/app/assets"));
        service.SetRenderPipelineApplier([](const SystemService::RenderPipelineState&) {});
        service.SetAdNetwork(&net);
        service.SetReviewFlow(&review);
        service.SetFirebaseFactory([this](bool) { return firebase; });
        service.ManualStart(nullptr, SystemService::AbTestEntryList{});
        Frame(0.01f);
        ASSERT_TRUE(service.StartRoutineDone());
    }
    // These three settings are static and outlive the fixture. Resetting them here keeps one
    // test's keys, lost connection or data folder out of the next, even when an assertion ended
    // the test early.
    void TearDown() override {
        Quarn::Vimmo::AdKeys::SetGameClass({});
        engine::Reachability::SetReachable(true);
        engine::DataFolder::SetPath("");
    }
    // The hub is updated before the routines are ticked, so a routine that resumes in this frame
    // sees the hub's state for this frame.
    void Frame(float dt) {
        service.ManualUpdate(dt);
        runner.Tick(dt, dt);
    }
    // Runs whole frames until s seconds have passed; Seconds(0.2f) is four frames of 0.05 and
    // Seconds(0) is none. The small tolerance stops float rounding in t from adding one frame too
    // many.
    void Seconds(float s, float dt = 0.05f) {
        for (float t = 0; t < s - 1e-4f; t += dt) Frame(dt);
    }
    // The fake's Load records the request and nothing more, so readiness is set by hand. A little
    // over a second of short frames then gives the hub time to notice it.
    void LoadInterstitial() {
        net.ready[AdFormat::Interstitial] = true;
        Seconds(1.1f, 0.01f);
        ASSERT_TRUE(service.InterstitialReady());
    }
    // One interstitial opportunity, run to its end.
    bool Opportunity(float interval, float ad = 0) {
        bool done = false;
        // The lambda captures by reference and the coroutine reads those captures through the
        // lambda object. It therefore needs a name and must live as long as the routine runs; a
        // temporary would be gone at the first resume.
        auto co = [&]() -> engine::Routine {
            co_await service.CoTryShowInterstitial(interval, std::nullopt);
            done = true;
        };
        // Start runs the routine up to its first wait, so an ad shown by this opportunity is
        // already playing when the next line asks.
        runner.Start(co());
        if (service.AdPlaying()) {
            Seconds(ad);
            net.Hide(AdFormat::Interstitial);
        }
        // Leaves up to four seconds of frames for whatever else the opportunity waits for, such as
        // a review that answers after half a second, and stops as soon as the routine is done.
        for (int i = 0; i < 400 && !done; ++i) Frame(0.01f);
        EXPECT_TRUE(done);
        return service.LastInterstitialShown();
    }

    zorbatek_test::TempFolder folder;
    engine::PreferenceStore store{folder.Join("prefs.json")};
    FakeAdNetwork net;
    LocalReviewFlow review;
    std::shared_ptr<RecordingFirebase> firebase = std::make_shared<RecordingFirebase>();
    SystemService service{store};
    engine::RoutineRunner runner;
};

}  // namespace

// After the full minute the same call that was refused shows an ad. The timer then reads below 1
// although the ad itself ran for two seconds.
TEST_F(HubAdsTest, InterstitialsArePacedByTheTimeSinceTheLastOne) {
    LoadInterstitial();
    EXPECT_FALSE(service.WillShowInterstitial(60, 0));
    EXPECT_FALSE(Opportunity(60));  // the timer is below the interval
    EXPECT_TRUE(net.shows.empty());
    Seconds(60);
    EXPECT_TRUE(service.WillShowInterstitial(60, 0));
    EXPECT_TRUE(Opportunity(60, 2));
    EXPECT_EQ(net.shows.size(), 1u);
    EXPECT_LT(service.InterstitialTimer(), 1);
    // With the timer back at its start, a second argument of 30 is enough for an interval of 30,
    // so reaching the interval exactly counts.
    service.ResetInterstitialTimer();
    EXPECT_TRUE(service.WillShowInterstitial(30, 30));
}

// The clocks are compared for exact equality on purpose: sixty frames pass while the ad is up, and
// a held clock must not move at all. Play time has to run again once the ad is hidden.
TEST_F(HubAdsTest, AnAdHoldsPlayLevelAndInterstitialClocks) {
    LoadInterstitial();
    Seconds(61);
    service.OnLevelStart(false, false);
    auto co = [&]() -> engine::Routine { co_await service.CoTryShowInterstitial(60, std::nullopt); };
    runner.Start(co());
    ASSERT_TRUE(service.AdPlaying());
    const double play = service.CurrentSaveData().totalPlayTime;
    const float level = service.LevelTime(), timer = service.InterstitialTimer();
    Seconds(3);
    EXPECT_EQ(service.CurrentSaveData().totalPlayTime, play);
    EXPECT_EQ(service.LevelTime(), level);
    EXPECT_EQ(service.InterstitialTimer(), timer);
    net.Hide(AdFormat::Interstitial);
    Seconds(1);
    EXPECT_GT(service.CurrentSaveData().totalPlayTime, play);
}

// An interstitial is loaded and its interval has passed, so an ad would be due here. That no show
// is recorded proves that the review took its place.
TEST_F(HubAdsTest, AfterTwentyMinutesTheNextOpportunityAsksForAReviewOnceInsteadOfAnAd) {
    LoadInterstitial();
    review.autoAnswerSeconds = 0.5f;
    service.CurrentSaveData().totalPlayTime = 1199;
    Seconds(70);  // past 1200 s and the interval
    engine::LogCapture log;
    EXPECT_FALSE(Opportunity(60));
    EXPECT_TRUE(net.shows.empty());
    EXPECT_EQ(review.LastAnswer(), 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "StoreReview: "));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "CoAndroidReview end : 0"));
    EXPECT_EQ(firebase->Count("vx_store_review"), 1);
    // The flag must be in the stored text as well as in memory, or the next run would ask again.
    EXPECT_TRUE(service.CurrentSaveData().reviewRequested);
    EXPECT_NE(store.GetString(SystemService::SaveDataKey).find("\"reviewRequested\":true"), std::string::npos);
    // Once per installation: the next opportunity shows the interstitial.
    EXPECT_TRUE(Opportunity(60, 1));
    // The second opportunity came with no further wait, so the review had left the interstitial
    // timer running.
    EXPECT_EQ(firebase->Count("vx_store_review"), 1);
}

// CoShowRewarded hands back no result; the caller asks LastRewardedReceived once the routine has
// ended. The reward arrives while the ad is still up, and hiding the ad is what lets the routine
// finish.
TEST_F(HubAdsTest, TheRewardedCallsForwardAndTheCallerReadsTheReward) {
    EXPECT_FALSE(service.RewardedReady());
    service.LoadRewarded();
    Frame(0.01f);
    net.ready[AdFormat::Rewarded] = true;
    Seconds(1.1f, 0.01f);
    ASSERT_TRUE(service.RewardedReady());
    bool done = false;
    auto co = [&]() -> engine::Routine {
        co_await service.CoShowRewarded();
        done = true;
    };
    runner.Start(co());
    ASSERT_TRUE(service.AdPlaying());
    net.Reward();
    net.Hide(AdFormat::Rewarded);
    Frame(0.01f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(service.LastRewardedReceived());
}

TEST_F(HubAdsTest, TheNoConnectionWindowHoldsTheOpportunityUntilTheConnectionIsBack) {
    service.InitNoConnectionWindow(1);
    engine::Reachability::SetReachable(false);
    Seconds(2);
    bool done = false;
    auto co = [&]() -> engine::Routine {
        // An interval of 1000 means no ad is due, so what holds the routine is the window and not
        // an ad.
        co_await service.CoTryShowInterstitial(1000, std::nullopt);
        done = true;
    };
    runner.Start(co());
    Seconds(1);
    EXPECT_FALSE(done);
    EXPECT_TRUE(service.GetNoConnectionWindow()->Shown());
    EXPECT_TRUE(service.CanvasEnabled());
    engine::Reachability::SetReachable(true);
    Seconds(0.2f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(service.CanvasEnabled());
}

// Each sender's flag decides whether the event goes out: the last call passes false, and level_end
// must still be counted once. The back-end sees level_start and level_end without the prefix that
// the other names carry.
TEST_F(HubAdsTest, TheLevelEventsCarryTheirParametersAsFloats) {
    service.OnLevelStart(true, false);
    Seconds(2);
    service.OnLevelFail(true);
    service.OnLevelEnd(true);
    service.OnPastLevelEnd(true);
    service.OnPastLevelFail(true);
    service.OnLevelEnd(false);
    const char* ends[] = {"vx_level_fail", "level_end", "vx_past_level_end", "vx_past_level_fail"};
    ASSERT_EQ(firebase->Count("level_start"), 1);
    EXPECT_EQ(firebase->Last("level_start")->params.size(), 1u);
    EXPECT_EQ(firebase->Last("level_start")->params[0].BackendName(), "total_play_time");
    for (const char* name : ends) {
        SCOPED_TRACE(name);
        ASSERT_EQ(firebase->Count(name), 1);
        const auto* e = firebase->Last(name);
        ASSERT_EQ(e->params.size(), 3u);
        const char* params[] = {"level_time", "avg_frame_time", "total_play_time"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e->params[i].BackendName(), params[i]);
            EXPECT_EQ(e->params[i].ValueType(), Quarn::Vimmo::Analytics::ValueType::Float);
        }
        // Two seconds in steps of 0.05 are 40 frames. The tolerance of 0.06 allows one frame more
        // or less, while the average stays at 0.05 either way.
        EXPECT_NEAR(e->params[0].FloatValue(), 2.0, 0.06);
        EXPECT_NEAR(e->params[1].FloatValue(), 0.05, 1e-4);
    }
    EXPECT_EQ(firebase->properties.size(), 0u);  // no A/B tests in this fixture
}

// LastError is set by the log call itself, while the event is looked for after a frame. The first
// line becomes the message and the lines after it become the numbered trace parameters.
TEST_F(HubAdsTest, ALoggedExceptionBecomesLastErrorAndOneExceptionEventWithItsTrace) {
    std::string trace;
    for (int i = 1; i <= 12; ++i) trace += "\nat frame " + std::to_string(i);
    engine::Log::Exception("boom" + trace);
    EXPECT_EQ(service.LastError(), "boom" + trace);
    Frame(0.01f);
    ASSERT_EQ(firebase->Count("vx_exception"), 1);
    const auto* e = firebase->Last("vx_exception");
    EXPECT_EQ(e->Find("message")->StringValue(), "boom");
    // Nine parameters are the message and trace1 to trace8, so the twelve frames do not get one
    // each.
    ASSERT_EQ(e->params.size(), 9u);
    EXPECT_EQ(e->Find("trace1")->StringValue(), "at frame 1");
    EXPECT_EQ(e->Find("trace8")->StringValue().substr(0, 10), "at frame 8");
    // Blank lines are dropped, including the one after the final line break: a and b remain.
    EXPECT_EQ(SystemService::SplitTrace("a\n\nb\r\n").size(), 2u);
    engine::Log::Error("an error");
    EXPECT_EQ(service.LastError(), "an error");
}

// A send failure logged at exception level came back through the log hook as a new exception
// event, which failed again: with a back-end that always fails, it never ended.
TEST_F(HubAdsTest, ABackEndThatAlwaysFailsDoesNotFeedItsOwnFailuresBack) {
    firebase->fail = true;
    // Events may already have been sent during start-up, so the check counts from here.
    const int before = firebase->attempts;
    engine::LogCapture log;
    engine::Log::Exception("first");
    // Twenty frames give a loop time to show itself; one that fed on its own failures would raise
    // the count again and again.
    for (int i = 0; i < 20; ++i) Frame(0.01f);
    EXPECT_EQ(firebase->attempts, before + 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Exception), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Analytics: event vx_exception was not sent: the back-end is down"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Send Error to Firebase: first"));
    // The send failure was logged as an error, yet it must not replace the exception that the hub
    // was trying to report.
    EXPECT_EQ(service.LastError(), "first");
}
