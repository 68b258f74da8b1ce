/*
 * Drives the ad service through a fake ad network and checks what it loads, shows and reports.
 * Time moves only when a test calls Frame or Seconds, which first update the service and then tick
 * the routines waiting on it, so waits of up to a minute run at once. The tests play the network's
 * part: they set a format's ready flag or fire its call-backs, then read the load timers, whose
 * value also encodes the load state. Events go through a real Analytics object into a recording
 * back-end. Most tests call Start first, and an ad must be loaded before its show routine can play
 * it.
 */
#include "services/framework/AdService.h"

#include "ServiceFakes.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/platform/Reachability.h"
#include "services/framework/AdKeys.h"

#include <gtest/gtest.h>

#include <memory>

using Quarn::Vimmo::AdFormat;
using Quarn::Vimmo::AdService;
using Quarn::Vimmo::Analytics;
using zorbatek_test::FakeAdNetwork;
using zorbatek_test::RecordingFirebase;
using State = AdService::LoadState;

namespace {

// Ad unit IDs as plain fields, so that a test can blank or remove one. That has to happen before
// Start, which hands the keys to the service.
class TestKeys : public Quarn::Vimmo::AdKeys {
public:
    std::optional<std::string> interstitial = "0123456789abcdef", rewarded = "fedcba9876543210", banner = "00112233aabbccdd";
    std::optional<std::string> MaxInterstitialAdUnitId() const override { return interstitial; }
    std::optional<std::string> MaxRewardedAdUnitId() const override { return rewarded; }
    std::optional<std::string> MaxBannerAdUnitId() const override { return banner; }
};

// GoogleTest builds a new fixture for each test, so timers, fail counts and recorded events start
// afresh. The member order matters: net is there before ads is built from it, and runner, declared
// last, is destroyed first, taking unfinished routines with it while ads still exists.
class AdServiceTest : public testing::Test {
protected:
    void SetUp() override {
        firebase = std::make_shared<RecordingFirebase>();
        analytics.SetFirebase(firebase);
    }
    // Reachability is global and not part of the fixture, so it is put back here even when a test
    // stops early on a failed ASSERT.
    void TearDown() override { engine::Reachability::SetReachable(true); }
    // Starts the service and runs it to ready.
    void Start() {
        runner.Start(ads.CoStart(&analytics, &keys, nullptr));
        Frame(0.016f);
        ASSERT_TRUE(ads.Ready());
    }
    // The service updates before the routines tick, so a routine waiting on the service can see a
    // change in the same frame.
    void Frame(float dt) {
        ads.ManualUpdate(dt);
        runner.Tick(dt, dt);
    }
    // The small slack keeps float rounding from adding a frame: Seconds(0.1f) runs ten steps of
    // 0.01, because t is about 0.1 after the tenth and no longer below 0.0999.
    void Seconds(float s, float dt = 0.01f) {
        for (float t = 0; t < s - 1e-4f; t += dt) Frame(dt);
    }
    // Loads the interstitial to ready (queued, requested, answered by the check).
    void LoadReady(AdFormat f) {
        // The service queues interstitials by itself, but a rewarded ad has to be asked for. The
        // frame after this sends a queued request before the ready flag goes up.
        if (f == AdFormat::Rewarded) ads.LoadRewarded();
        Frame(0.01f);
        net.ready[f] = true;
        // Past a retry that may be waiting, and the next load-state check.
        Seconds(3.1f);
        // The 3.1 s cover a first back-off of 2 s plus a check about 1 s later. A longer back-off,
        // from the second failure in a row on, would not fit.
        ASSERT_EQ(AdService::StateOf(f == AdFormat::Rewarded ? ads.RewardedLoadTimer() : ads.InterstitialLoadTimer()),
                  State::Ready);
    }

    FakeAdNetwork net;
    TestKeys keys;
    Analytics analytics{nullptr};
    std::shared_ptr<RecordingFirebase> firebase;
    AdService ads{net};
    engine::RoutineRunner runner;
};

}  // namespace

// One float holds both the countdown and the state: a positive value counts down to a request,
// zero means a request is out, and ReadyTimer and IdleTimer are set apart as marks.
TEST(AdServiceTimers, TheTimerValueTellsTheStateAndTheBackOffDoublesToSixtyFour) {
    EXPECT_EQ(AdService::StateOf(AdService::ReadyTimer), State::Ready);
    EXPECT_EQ(AdService::StateOf(0.001f), State::Queued);
    EXPECT_EQ(AdService::StateOf(0), State::Loading);
    EXPECT_EQ(AdService::StateOf(AdService::IdleTimer), State::Idle);
    // The wait is 2 to the power n, capped at 64: failure 5 gives 32, failure 6 gives 64, and
    // failure 7 stays at 64 instead of 128. Failures count from 1, hence the n - 1 index.
    const float expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(AdService::BackOffSeconds(n), expected[n - 1]) << n;
}

TEST_F(AdServiceTest, StartInitialisesQueuesTheFirstInterstitialAndCreatesTheBanner) {
    // Starts the routine directly instead of through Start(), because no frame may run yet: the
    // service must be ready, and the first load only queued, when runner.Start returns.
    runner.Start(ads.CoStart(&analytics, &keys, nullptr));
    EXPECT_TRUE(ads.Ready());
    EXPECT_TRUE(net.bannerCreated);
    EXPECT_EQ(AdService::StateOf(ads.RewardedLoadTimer()), State::Idle);  // rewarded loads only when asked
    Frame(0.01f);
    EXPECT_EQ(net.LoadCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(AdService::StateOf(ads.InterstitialLoadTimer()), State::Loading);
    // The first banner load shows it; a later one does not show it again.
    FakeAdNetwork::Call(net.cb.onLoaded, AdFormat::Banner);
    EXPECT_TRUE(net.bannerShown);
    // Hiding must outlast the next load: the second onLoaded below finds the banner hidden and has
    // to leave it so.
    ads.HideBanner();
    Frame(0.01f);
    EXPECT_FALSE(net.bannerShown);
    FakeAdNetwork::Call(net.cb.onLoaded, AdFormat::Banner);
    EXPECT_FALSE(net.bannerShown);
}

TEST_F(AdServiceTest, ConsecutiveFailuresRetryAfterTwoFourEightAndASuccessResetsTheSequence) {
    Start();
    Frame(0.01f);  // the first request
    for (int n = 1; n <= 7; ++n) {
        net.FailLoad(AdFormat::Interstitial);
        // The call-back sets the timer at once, without a frame in between, so it still holds the
        // full back-off.
        EXPECT_FLOAT_EQ(ads.InterstitialLoadTimer(), AdService::BackOffSeconds(n)) << n;
        const int before = net.LoadCount(AdFormat::Interstitial);
        // Stops just short of the retry, then steps over it. For n = 1 that is 1.95 s with no new
        // request, then 2.05 s with exactly one.
        Seconds(AdService::BackOffSeconds(n) - 0.05f);
        EXPECT_EQ(net.LoadCount(AdFormat::Interstitial), before) << "retried early after failure " << n;
        Seconds(0.1f);
        EXPECT_EQ(net.LoadCount(AdFormat::Interstitial), before + 1) << "no retry after failure " << n;
    }
    // The request sent at the end of the loop is still open. No onLoaded is fired: the periodic
    // check has to notice the flag by itself within 1.05 s.
    net.ready[AdFormat::Interstitial] = true;
    Seconds(1.05f);
    EXPECT_TRUE(ads.InterstitialReady());
    EXPECT_EQ(ads.InterstitialLoadFailCount(), 0);
}

TEST_F(AdServiceTest, WithoutNetworkLoadsFailEveryTwoSecondsWithoutAskingTheNetwork) {
    engine::Reachability::SetReachable(false);
    engine::LogCapture log;
    Start();
    Seconds(9);
    EXPECT_EQ(net.LoadCount(AdFormat::Interstitial), 0);
    // Several tries fail within the 9 s, yet the count stays at 1, so the wait stays at 2 s and
    // loading resumes soon after the network returns.
    EXPECT_EQ(ads.InterstitialLoadFailCount(), 1);
    EXPECT_LE(ads.InterstitialLoadTimer(), 2.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Interstitial Load Failed: 1 t=2"));
    engine::Reachability::SetReachable(true);
    Seconds(2.1f);
    EXPECT_EQ(net.LoadCount(AdFormat::Interstitial), 1);
}

// Asking for a rewarded ad every frame (as an open offer view does) used to restart its load at
// once after each no-fill and, with one countdown at a time, kept the interstitial from loading.
TEST_F(AdServiceTest, AskingForARewardedAdEveryFrameKeepsItsBackOffAndTheInterstitialLoads) {
    Start();
    ads.LoadRewarded();
    Frame(0.01f);
    ASSERT_EQ(net.LoadCount(AdFormat::Rewarded), 1);
    // Both formats fail at the same moment, so both wait 2 s from here. After 1.5 s neither may
    // have retried; after the second loop, at 2.5 s, both must have.
    net.FailLoad(AdFormat::Rewarded);
    net.FailLoad(AdFormat::Interstitial);
    for (int i = 0; i < 150; ++i) {  // 1.5 s
        ads.LoadRewarded();
        Frame(0.01f);
    }
    EXPECT_EQ(net.LoadCount(AdFormat::Rewarded), 1) << "the back-off was cut short";
    EXPECT_EQ(AdService::StateOf(ads.RewardedLoadTimer()), State::Queued);
    for (int i = 0; i < 100; ++i) {
        ads.LoadRewarded();
        Frame(0.01f);
    }
    EXPECT_EQ(net.LoadCount(AdFormat::Rewarded), 2);
    EXPECT_EQ(net.LoadCount(AdFormat::Interstitial), 2) << "the interstitial waited for the rewarded countdown";
}

TEST_F(AdServiceTest, AnAdThatNeverEndsShowsTheEmergencyButtonAfterFiveSecondsAndItCountsAsShown) {
    Start();
    LoadReady(AdFormat::Interstitial);
    bool ended = false;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the lambda object, which must live until the routine ends.
    auto show = [&]() -> engine::Routine {
        co_await ads.CoShowInterstitial(std::string("after_level"));
        ended = true;
    };
    runner.Start(show());
    ASSERT_TRUE(ads.Playing());
    EXPECT_EQ(net.shows.back().second, "after_level");
    // A second request while one plays ends at once.
    bool second = false;
    auto again = [&]() -> engine::Routine {
        co_await ads.CoShowInterstitial(std::nullopt);
        second = true;
    };
    runner.Start(again());
    EXPECT_TRUE(second);
    EXPECT_EQ(net.shows.size(), 1u);
    // 4.9 s and then 0.2 s more, to bracket the five-second limit from both sides.
    Seconds(4.9f);
    EXPECT_FALSE(ads.AnyVisible());
    Seconds(0.2f);
    EXPECT_TRUE(ads.AnyVisible());
    int resets = 0;
    ads.SetAudioDeviceReset([&] { ++resets; });
    ads.PressEmergencyButton();
    Frame(0.01f);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(ads.Playing());
    EXPECT_TRUE(ads.LastAdShown());
    EXPECT_FALSE(ads.AnyVisible());
    EXPECT_EQ(resets, 1);
    // The one frame after the press both resumes the waiting routine and sends the next request,
    // so the state is already Loading, not Queued.
    EXPECT_EQ(AdService::StateOf(ads.InterstitialLoadTimer()), State::Loading) << "the spent ad is replaced";
}

TEST_F(AdServiceTest, HiddenAndDisplayFailedCallBacksEndTheAdAndQueueTheNext) {
    Start();
    // The first three fields say what the network does, the last three what the service must
    // report afterwards. Only a rewarded ad that paid its reward goes to Idle; the other endings
    // queue a new load.
    struct Case {
        AdFormat format;
        bool displayFails, rewardGranted;
        bool shown, rewarded;
        State after;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, false, false, true, false, State::Queued},
        {AdFormat::Interstitial, true, false, false, false, State::Queued},
        {AdFormat::Rewarded, false, false, true, false, State::Queued},  // closed before the reward
        {AdFormat::Rewarded, false, true, true, true, State::Idle},
        {AdFormat::Rewarded, true, false, false, false, State::Queued},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.format) << " fails=" << c.displayFails << " reward=" << c.rewardGranted);
        LoadReady(c.format);
        runner.Start(c.format == AdFormat::Rewarded ? ads.CoShowRewarded() : ads.CoShowInterstitial(std::nullopt));
        ASSERT_TRUE(ads.Playing());
        if (c.rewardGranted) net.Reward();
        if (c.displayFails) net.DisplayFail(c.format);
        else net.Hide(c.format);
        // No frame has run since the call-back, so the call-back itself must end the ad and set
        // the results.
        EXPECT_FALSE(ads.Playing());
        EXPECT_EQ(ads.LastAdShown(), c.shown);
        EXPECT_EQ(ads.LastRewardedReceived(), c.rewarded);
        const float timer = c.format == AdFormat::Rewarded ? ads.RewardedLoadTimer() : ads.InterstitialLoadTimer();
        EXPECT_EQ(AdService::StateOf(timer), c.after);
        if (c.after == State::Queued) {
            EXPECT_FLOAT_EQ(timer, AdService::QueueAtOnce);
        }
        // Sends the queued request and lets the show routine finish. The ready flag is then
        // cleared, so the next case has to load its own ad.
        Frame(0.01f);
        net.ready[c.format] = false;
        // Settle whatever load the end queued, so the next case starts from a known state.
        if (c.format == AdFormat::Rewarded && c.after == State::Queued) net.FailLoad(c.format);
    }
    // Two rows fail to display, one for each format, and the back-end sees their errors in table
    // order.
    ASSERT_EQ(firebase->Count("vx_error"), 2);
    EXPECT_EQ(firebase->events[0].Find("arg")->StringValue(), "AddService.InterstitialDisplayFailed");
    EXPECT_EQ(firebase->Last("vx_error")->Find("arg")->StringValue(), "AddService.RewardedDisplayFailed");
}

TEST_F(AdServiceTest, RevenueIsReportedWhenPositiveAndAClickOncePerAdAndPerBannerPeriod) {
    Start();
    net.Revenue(AdFormat::Interstitial, 0.01);
    // Zero revenue is dropped, so three calls give two events and the banner's is at index 1.
    net.Revenue(AdFormat::Rewarded, 0);
    net.Revenue(AdFormat::Banner, 0.0004);
    ASSERT_EQ(firebase->Count("vx_revenue"), 2);
    EXPECT_EQ(firebase->events[0].Find("placement")->StringValue(), "interstitial");
    EXPECT_DOUBLE_EQ(firebase->events[0].Find("revenue")->FloatValue(), 0.01);
    EXPECT_EQ(firebase->events[1].Find("placement")->StringValue(), "banner");

    LoadReady(AdFormat::Interstitial);
    runner.Start(ads.CoShowInterstitial(std::nullopt));
    net.Click(AdFormat::Interstitial);
    net.Click(AdFormat::Interstitial);
    net.Hide(AdFormat::Interstitial);
    Frame(0.01f);
    EXPECT_EQ(firebase->Count("vx_ad_click"), 1);
    net.ready[AdFormat::Interstitial] = true;
    Seconds(1.05f);
    runner.Start(ads.CoShowInterstitial(std::nullopt));
    net.Click(AdFormat::Interstitial);  // a new ad: counts again
    EXPECT_EQ(firebase->Count("vx_ad_click"), 2);

    net.Click(AdFormat::Banner);
    net.Click(AdFormat::Banner);
    EXPECT_EQ(firebase->Count("vx_ad_click"), 3);
    // A banner is not closed and shown again like the other formats, so its paid revenue marks the
    // point from which a click counts again.
    net.Revenue(AdFormat::Banner, 0.0004);  // a new banner period
    net.Click(AdFormat::Banner);
    EXPECT_EQ(firebase->Count("vx_ad_click"), 4);
    EXPECT_EQ(firebase->Last("vx_ad_click")->Find("placement")->StringValue(), "banner");
}

TEST_F(AdServiceTest, AnInterstitialDueButNotLoadedIsReportedAndAMissingIdSwitchesItsFormatOff) {
    // An empty ID and an absent one must both switch their format off.
    keys.rewarded = "";
    keys.banner = std::nullopt;
    net.country = "cn";
    Start();
    EXPECT_TRUE(ads.IsInChina());
    EXPECT_FALSE(net.bannerCreated);
    // Start ran a single frame: the request is out but unanswered, so the ad is due without being
    // loaded.
    runner.Start(ads.CoShowInterstitial(std::nullopt));
    EXPECT_FALSE(ads.Playing());
    EXPECT_FALSE(ads.LastAdShown());
    EXPECT_EQ(firebase->Count("vx_interstitial_not_ready"), 1);
    ads.LoadRewarded();
    Seconds(1);
    EXPECT_EQ(net.LoadCount(AdFormat::Rewarded), 0);
    runner.Start(ads.CoShowRewarded());
    EXPECT_FALSE(ads.Playing());
    EXPECT_FALSE(ads.LastRewardedReceived());
    EXPECT_EQ(firebase->Count("vx_interstitial_not_ready"), 1);  // rewarded sends none
}
