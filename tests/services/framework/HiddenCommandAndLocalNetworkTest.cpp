// The debug menu's hidden gesture, and the local ad network's fill, hang and reward.
#include "services/framework/HiddenCommand.h"
#include "services/framework/LocalAdNetwork.h"

#include <gtest/gtest.h>

using Quarn::Vimmo::AdFormat;
using Quarn::Vimmo::LocalAdNetwork;

TEST(HiddenCommand, FourCornerTapsInTurnOpenTheMenuAndAPauseStartsOver) {
    Quarn::Vimmo::HiddenCommand command;
    int opened = 0;
    command.onCommand = [&] { ++opened; };
    const engine::Vec2 left{10, 950}, right{530, 950}, middle{270, 480};
    double t = 0;
    // The points lie near the two corners at one end of a 540 by 960 screen, and taps 0.3 s apart
    // are quick enough to count as one gesture.
    for (const auto& p : {left, right, left, right}) command.Tap(p, 540, 960, t += 0.3);
    EXPECT_EQ(opened, 1);
    // The tap in the middle throws away the first two, so only the last left and right count and
    // progress is 2, not 4.
    for (const auto& p : {left, right, middle, left, right}) command.Tap(p, 540, 960, t += 0.3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(command.Progress(), 2);
    command.Tap(left, 540, 960, t += 2.0);  // too late: starts over as the first tap
    command.Tap(right, 540, 960, t += 0.3);
    // Progress of 2 shows that the late tap was itself taken as the first of a new gesture, not
    // merely used to clear the old one.
    EXPECT_EQ(command.Progress(), 2);
}

TEST(LocalAdNetwork, LoadsFillByTheSeededRateAndARewardComesOnlyAtTheEnd) {
    Quarn::Vimmo::LocalAdNetworkSettings s;
    s.fillRate = 0;
    // Equal limits fix the latency at 0.5 s whatever the seed: no answer at 0.4 s, the failure by
    // 0.6 s.
    s.latencyMin = s.latencyMax = 0.5f;
    LocalAdNetwork empty(s, 1);
    int failed = 0;
    Quarn::Vimmo::AdCallbacks cb;
    cb.onLoadFailed = [&](AdFormat, const Quarn::Vimmo::AdInfo& i) { failed += i.errorCode == 204; };
    empty.SetCallbacks(cb);
    empty.Initialize();
    empty.ManualUpdate(s.initDelay);
    ASSERT_TRUE(empty.IsInitialized());
    empty.Load(AdFormat::Interstitial, "u");
    empty.ManualUpdate(0.4f);
    EXPECT_EQ(failed, 0);
    empty.ManualUpdate(0.2f);
    EXPECT_EQ(failed, 1);

    s.fillRate = 1;
    s.displayFailRate = 0;
    LocalAdNetwork net(s, 1);
    int hidden = 0, rewarded = 0;
    double revenue = 0;
    cb = {};
    cb.onHidden = [&](AdFormat, const Quarn::Vimmo::AdInfo&) { ++hidden; };
    cb.onRewardReceived = [&](AdFormat, const Quarn::Vimmo::AdInfo&) { ++rewarded; };
    cb.onRevenuePaid = [&](AdFormat, const Quarn::Vimmo::AdInfo& i) { revenue += i.revenue; };
    net.SetCallbacks(cb);
    net.Initialize();
    net.ManualUpdate(s.initDelay);
    net.Load(AdFormat::Rewarded, "r");
    net.ManualUpdate(0.6f);
    ASSERT_TRUE(net.IsReady(AdFormat::Rewarded, "r"));
    net.Show(AdFormat::Rewarded, "r", "");
    // Revenue is reported as soon as the ad is shown, so closing it early does not take it back.
    EXPECT_GT(revenue, 0);
    net.ManualUpdate(s.rewardedLength / 2);
    net.Close();  // early: no reward
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(hidden, 1);
    // An interstitial cannot be closed before its time; a watcher closes it on its own.
    net.SetAutoWatch(true);
    net.Load(AdFormat::Interstitial, "i");
    net.ManualUpdate(0.6f);
    net.Show(AdFormat::Interstitial, "i", "");
    net.Close();
    EXPECT_TRUE(net.Current());
    // The loop stops when the ad closes, and after 10 s at the latest, so an ad that never closes
    // fails the check instead of hanging the test.
    for (int i = 0; i < 100 && net.Current(); ++i) net.ManualUpdate(0.1f);
    EXPECT_FALSE(net.Current());
    EXPECT_EQ(hidden, 2);
}

TEST(LocalAdNetwork, AnAdThatHangsLeavesTheScreenWithoutReportingItsEnd) {
    Quarn::Vimmo::LocalAdNetworkSettings s;
    s.fillRate = 1;
    s.displayFailRate = 0;
    s.hangRate = 1;
    LocalAdNetwork net(s, 3);
    int hidden = 0;
    Quarn::Vimmo::AdCallbacks cb;
    cb.onHidden = [&](AdFormat, const Quarn::Vimmo::AdInfo&) { ++hidden; };
    net.SetCallbacks(cb);
    net.SetAutoWatch(true);
    net.Initialize();
    net.ManualUpdate(s.initDelay);
    net.Load(AdFormat::Interstitial, "i");
    // Waits the longest possible latency, so the ad is loaded whatever delay the seed gave.
    net.ManualUpdate(s.latencyMax);
    net.Show(AdFormat::Interstitial, "i", "");
    // Runs the full 10 s even after the ad has left the screen, so a late onHidden would still be
    // caught. AdService offers its emergency button for an end that is never reported like this.
    for (int i = 0; i < 100; ++i) net.ManualUpdate(0.1f);
    EXPECT_FALSE(net.Current());
    EXPECT_EQ(hidden, 0);
}
