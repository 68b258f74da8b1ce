/*
 * Drives SoundManager over a fake audio backend and a clock stepped by hand, so expected levels,
 * channel indexes and start frames can be worked out on paper. Most tests call Start, which
 * reflects JSON settings into a fresh manager and then runs ManualStart, make their requests, and
 * advance time with Frame. Results are read from two sides: the manager's channels and clip cache,
 * and the fake sources those channels drive. The backend is global state, installed before each
 * fixture test and removed after it, and the manager must be gone before the backend is.
 */
#include "services/sound/SoundManager.h"

#include "FakeAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Quarn::Vimmo::SoundManager;
using sound_test::FakeBackend;
using sound_test::FakeSource;

namespace {

class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        auto b = std::make_unique<FakeBackend>();
        // The raw pointer is taken before the move gives ownership away. Use it only until
        // TearDown removes the backend.
        backend = b.get();
        engine::AudioBackend::Set(std::move(b));
        // Clips last two seconds unless a test overrides its entry, which it must do before
        // playing the clip.
        for (const char* n : {"a", "b", "c", "d", "e", "loop", "bgmA", "bgmB", "bgmC"}) backend->lengths[n] = 2.0f;
    }
    void TearDown() override {
        // Channels hold sources that come from the backend, so the manager has to be destroyed
        // first.
        sm.reset();
        engine::AudioBackend::Set(nullptr);
    }

    /// A started manager with authored settings (JSON of the fields that differ from the defaults).
    void Start(const engine::Json& settings = engine::Json::object()) {
        // Start may be called several times in one test: the assignment destroys the previous
        // manager together with its channels.
        sm = std::make_unique<SoundManager>();
        engine::FieldList f;
        sm->Reflect(f);
        engine::ReadContext ctx;
        // Settings are written before ManualStart, so start-up already sees the authored values.
        engine::detail::ReadFields(f, settings, ctx, "test");
        sm->ManualStart();
    }
    // The cast is unchecked and holds only while the installed backend is the FakeBackend from
    // SetUp.
    FakeSource& Se(int i) { return static_cast<FakeSource&>(sm->SeChannel(i).Source()); }
    FakeSource& Bgm(int i) { return static_cast<FakeSource&>(sm->BgmChannel(i).Source()); }
    /// One frame: the engine clock moves and the manager updates.
    void Frame(float dt) {
        // The clock moves first, so whatever the update reads from engine::Time belongs to the
        // same step as dt.
        engine::Time::BeginFrame(dt);
        sm->ManualUpdate(dt);
    }

    FakeBackend* backend = nullptr;
    std::unique_ptr<SoundManager> sm;
};

// Leaves sm empty and builds the manager as a component instead, because the channel objects
// appear as children of its host.
TEST_F(SoundManagerTest, StartCreatesNamedChannelObjectsAndInstance) {
    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    engine::GameObject* host = engine::GameObject::Create("Sound");
    auto* manager = host->AddComponent<SoundManager>();
    manager->ManualStart();
    EXPECT_EQ(SoundManager::Instance(), manager);
    std::vector<std::string> names;
    for (int i = 0; i < host->GetTransform()->ChildCount(); ++i)
        names.push_back(host->GetTransform()->GetChild(i)->GetGameObject()->Name());
    // Child order matters too: the two music channels come before the four effect channels.
    EXPECT_EQ(names, (std::vector<std::string>{"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel1", "SeChannel2",
                                               "SeChannel3"}));
    // The host is destroyed while the scene is still active, and the active pointer is cleared
    // before the local scene leaves scope.
    engine::DestroyImmediate(host);
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    engine::Scene::SetActive(nullptr);
}

TEST_F(SoundManagerTest, EffectTakesFirstFreeChannelThenTheOneEndingFirst) {
    Start();
    backend->lengths["c"] = 0.5f;  // channel 2 ends first
    backend->lengths["d"] = 3.0f;
    EXPECT_EQ(sm->PlaySe("a"), 0);
    EXPECT_EQ(sm->PlaySe("b"), 1);
    EXPECT_EQ(sm->PlaySe("c"), 2);
    EXPECT_EQ(sm->PlaySe("d"), 3);
    EXPECT_TRUE(Se(3).IsPlaying());
    // All four channels started at time 0 and end at 2, 2, 0.5 and 3 seconds, so the fifth request
    // takes channel 2.
    EXPECT_EQ(sm->PlaySe("e"), 2);
    EXPECT_EQ(sm->SeChannel(2).ClipName(), "e");
    EXPECT_EQ(sm->GetClipManager()->Find("c")->ReferenceCount(), 0);  // the taken-over clip was released
}

TEST_F(SoundManagerTest, LoopingChannelsAreNeverTakenOver) {
    Start();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sm->PlaySe("loop", 0, true), i);
    // A loop has no end to compare, so with four loops running there is no candidate and the
    // request is refused.
    EXPECT_EQ(sm->PlaySe("a"), SoundManager::NoChannel);
    EXPECT_EQ(sm->GetClipManager()->Find("a"), nullptr);  // nothing was loaded either
}

TEST_F(SoundManagerTest, StopSameRestartsTheChannelAlreadyPlayingTheClip) {
    Start();
    EXPECT_EQ(sm->PlaySe("a"), 0);
    EXPECT_EQ(sm->PlaySe("b"), 1);
    sm->StopSe(0);
    Frame(0.016f);
    // Channel 0 must really be free here, otherwise getting channel 1 below would not show that
    // stopSame outranks a free channel.
    ASSERT_FALSE(sm->SeChannel(0).Busy());
    int before = Se(1).playCount;
    EXPECT_EQ(sm->PlaySe("b", 0, false, true), 1);  // not the free channel 0
    EXPECT_EQ(Se(1).playCount, before + 1);
    // Restarting swaps the channel's reference instead of adding one. A count of 2 would keep the
    // clip from ever becoming idle.
    EXPECT_EQ(sm->GetClipManager()->Find("b")->ReferenceCount(), 1);
    EXPECT_EQ(sm->PlaySe("b", 0, false, false), 0);  // without stopSame the free channel serves
}

struct ThresholdCase {
    float master, group, volume;
    bool plays;
};

TEST_F(SoundManagerTest, RequestsAtOrBelowTheSilenceThresholdPlayNothing) {
    // The three levels add up, and the sum must be above -80 dB to play. -10 + 0 - 70 is exactly
    // -80 and stays silent, while 10 + 0 - 85 is -75 and plays, so the request's own volume must
    // not be tested alone.
    const ThresholdCase cases[] = {
        {0, 0, -80, false}, {0, 0, -100, false}, {0, 0, -79.9f, true}, {-10, 0, -70, false}, {0, -20, -60, false},
        {10, 0, -85, true},
    };
    for (const auto& c : cases) {
        // Each case gets a new manager, so a sound started by an earlier case cannot make
        // BgmPlaying true.
        Start({{"masterVolume", c.master}, {"seVolume", c.group}, {"bgmVolume", c.group}});
        EXPECT_EQ(sm->PlaySe("a", c.volume) != SoundManager::NoChannel, c.plays) << c.master << " " << c.volume;
        sm->PlayBgm("bgmA", c.volume);
        EXPECT_EQ(sm->BgmPlaying(), c.plays) << c.master << " " << c.volume;
    }
}

TEST_F(SoundManagerTest, LevelsAddAlongMasterGroupAndChannel) {
    Start({{"masterVolume", -6}, {"seVolume", -3}, {"bgmVolume", -10}});
    int ch = sm->PlaySe("a", -3);
    // -6 master, -3 group and -3 request give -12 dB, already applied when PlaySe returns.
    EXPECT_NEAR(Se(ch).gain, SoundManager::FromDecibel(-12), 1e-6);
    sm->SetSeVolume(ch, -9);
    Frame(0.016f);
    // SetSeVolume replaces the request's -3 with -9: -6 - 3 - 9 = -18. The sum is made once, in
    // decibels, and only the result becomes a linear gain.
    EXPECT_NEAR(Se(ch).gain, SoundManager::FromDecibel(-18), 1e-6);
    EXPECT_NEAR(sm->SeChannel(ch).Volume(), -18, 1e-5);
    sm->PlayBgm("bgmA", -4);
    // Music uses its own group level: -6 - 10 - 4 = -20.
    EXPECT_NEAR(Bgm(0).gain, SoundManager::FromDecibel(-20), 1e-6);
    // A request above 0 dB keeps its base level capped at 0.
    EXPECT_EQ(sm->SeChannel(sm->PlaySe("b", 6)).BaseVolume(), 0);
}

TEST_F(SoundManagerTest, MasterFadeMovesTheLevelAndSettingItCancelsTheFade) {
    Start();
    int ch = sm->PlaySe("loop", 0, true);
    sm->FadeMasterVolume(-20, 1);
    Frame(0.5f);
    // The fade is linear in decibels, so half of one second from 0 to -20 gives -10.
    EXPECT_NEAR(sm->MasterVolume(), -10, 1e-4);
    EXPECT_NEAR(Se(ch).gain, SoundManager::FromDecibel(-10), 1e-5);  // effects follow the master
    Frame(0.75f);
    // 1.25 seconds have passed on a one-second fade, and the level must hold at the target instead
    // of running on to -25.
    EXPECT_NEAR(sm->MasterVolume(), -20, 1e-4);
    sm->SetMasterVolume(-3);
    Frame(0.5f);
    EXPECT_EQ(sm->MasterVolume(), -3);

    sm->FadeMasterVolume(-30, 2);
    Frame(0.5f);
    sm->SetMasterVolume(0);  // mid-fade
    // The cancelled fade was a quarter of the way to -30. If it were still active, this frame
    // would pull the level away from 0 again.
    Frame(1.0f);
    EXPECT_EQ(sm->MasterVolume(), 0);

    sm->FadeMasterVolume(-12, 0);  // no time to fade over: arrives at once
    EXPECT_EQ(sm->MasterVolume(), -12);
}

// Fading the master to -inf dB and back: inf - inf must not leave a NaN level behind.
TEST_F(SoundManagerTest, MasterFadeThroughMinusInfinityStaysANumber) {
    Start();
    int ch = sm->PlaySe("loop", 0, true);
    const float minusInf = -std::numeric_limits<float>::infinity();
    sm->FadeMasterVolume(minusInf, 1);
    // With no time elapsed the progress is 0, and a plain interpolation would multiply 0 by minus
    // infinity, which is NaN.
    Frame(0);
    EXPECT_FALSE(std::isnan(sm->MasterVolume()));
    Frame(0.5f);
    EXPECT_FALSE(std::isnan(sm->MasterVolume()));
    Frame(0.6f);
    // 1.1 seconds complete the one-second fade, so the level is exactly minus infinity and the
    // gain exactly 0, hence the comparisons without tolerance.
    EXPECT_EQ(sm->MasterVolume(), minusInf);
    EXPECT_EQ(Se(ch).gain, 0.0f);
    // The way back starts from minus infinity, where start plus a share of the difference is minus
    // infinity plus infinity. A NaN stored here would spread into every later level and gain.
    sm->FadeMasterVolume(0, 1);
    Frame(0.5f);
    EXPECT_FALSE(std::isnan(sm->MasterVolume()));
    EXPECT_FALSE(std::isnan(Se(ch).gain));
    Frame(0.6f);
    EXPECT_EQ(sm->MasterVolume(), 0.0f);
    EXPECT_NEAR(Se(ch).gain, 1.0f, 1e-6);
}

TEST_F(SoundManagerTest, FadedOutChannelStopsAtSilence) {
    Start();
    int ch = sm->PlaySe("loop", -20, true);
    sm->StopSe(ch, 1.0f);
    Frame(0.5f);
    EXPECT_TRUE(sm->SeChannel(ch).Playing());
    // A stop fade runs from the channel's level down to -80 dB: halfway between -20 and -80 is
    // -50.
    EXPECT_NEAR(sm->SeChannel(ch).FadedVolume(), -50, 1e-3);
    Frame(0.6f);
    EXPECT_FALSE(sm->SeChannel(ch).Busy());
    EXPECT_FALSE(Se(ch).IsPlaying());
    // Reaching silence must also release the clip, or the cache could never evict it.
    EXPECT_EQ(sm->GetClipManager()->Find("loop")->ReferenceCount(), 0);
}

TEST_F(SoundManagerTest, ZeroLengthFadeStopsAtTheNextRealStepWithoutNaN) {
    Start();
    int ch = sm->PlaySe("loop", 0, true);
    sm->StopSe(ch, 0);
    // Elapsed time and fade length are both 0, so dividing them would give NaN. The stop waits for
    // a step with dt above 0.
    Frame(0);
    EXPECT_TRUE(sm->SeChannel(ch).Playing());
    EXPECT_FALSE(std::isnan(Se(ch).gain));
    Frame(0.016f);
    EXPECT_FALSE(sm->SeChannel(ch).Busy());
}

TEST_F(SoundManagerTest, StopFormsHitTheirChannelsOnly) {
    Start();
    sm->PlaySe("a");
    sm->PlaySe("loop", 0, true);
    sm->PlaySe("a");
    sm->PlaySe("b");
    // Stopping by name reaches both channels that hold the clip, 0 and 2, and leaves the other two
    // alone.
    sm->StopSe(std::string("a"), 0);
    Frame(0.016f);
    EXPECT_FALSE(sm->SeChannel(0).Busy());
    EXPECT_TRUE(sm->SeChannel(1).Busy());
    EXPECT_FALSE(sm->SeChannel(2).Busy());
    EXPECT_TRUE(sm->SeChannel(3).Busy());
    // Takes effect within the call, without a frame, and skips channel 3 because it is not
    // looping.
    sm->StopAllLoopSe();
    EXPECT_FALSE(sm->SeChannel(1).Busy());
    EXPECT_TRUE(sm->SeChannel(3).Busy());

    sm->PlayBgm("bgmA");
    sm->StopAll(true);
    EXPECT_FALSE(sm->SeChannel(3).Busy());
    EXPECT_TRUE(sm->BgmPlaying());  // music fades at the next step
    Frame(0.016f);
    EXPECT_FALSE(sm->BgmPlaying());

    // Out-of-range indexes change nothing.
    int ch = sm->PlaySe("c");
    // Valid effect indexes are 0 to 3. The setters take the same range, so the playing channel
    // keeps its pitch of 1.
    sm->StopSe(-1, 0);
    sm->StopSe(4, 0);
    sm->SetSePitch(7, 2);
    sm->SetSeVolume(-3, -40);
    Frame(0.016f);
    EXPECT_TRUE(sm->SeChannel(ch).Playing());
    EXPECT_EQ(Se(ch).pitch, 1);
    sm->SetSePitch(ch, 1.5f);
    EXPECT_EQ(Se(ch).pitch, 1.5f);
}

TEST_F(SoundManagerTest, DelayedEffectStartsAfterItsDelay) {
    Start();
    // The last two arguments are pitch 1 and a delay of 0.1 seconds. A waiting channel already
    // counts as busy, so it is not handed out as free.
    int ch = sm->PlaySe("a", 0, false, false, 1, 0.1f);
    EXPECT_TRUE(sm->SeChannel(ch).Busy());
    EXPECT_FALSE(Se(ch).IsPlaying());
    Frame(0.05f);
    EXPECT_FALSE(Se(ch).IsPlaying());
    Frame(0.05f);
    EXPECT_FALSE(Se(ch).IsPlaying());  // the old delay was still above 0 on this step
    // The delay stands at 0.1, 0.05 and 0 when the three frames begin, so the sound starts on the
    // third.
    Frame(0.05f);
    EXPECT_TRUE(Se(ch).IsPlaying());
}

TEST_F(SoundManagerTest, OneShotEndsOnceItHasBeenHeard) {
    Start();
    int ch = sm->PlaySe("a");
    // The fake's position is set by hand, and the next frame lets the manager see it above 0.
    // After that, a source that has stopped counts as finished.
    Se(ch).time = 0.3f;
    Frame(0.016f);
    Se(ch).End();
    Frame(0.016f);
    EXPECT_FALSE(sm->SeChannel(ch).Busy());

    // Ended before its position was ever seen: stays Playing until taken over.
    ch = sm->PlaySe("b");
    Se(ch).End();
    Frame(0.016f);
    EXPECT_TRUE(sm->SeChannel(ch).Playing());
}

TEST_F(SoundManagerTest, LoopCutOffByTheDeviceResumesWhereItWas) {
    Start();
    int ch = sm->PlaySe("loop", 0, true);
    Se(ch).time = 1.25f;
    Frame(0.016f);
    EXPECT_TRUE(sm->ResetAudioDevice());
    EXPECT_EQ(backend->resets, 1);
    // For a loop, a source that stops by itself is an interruption and not an end: the next update
    // restarts it at the last position seen, 1.25.
    Se(ch).End();
    Frame(0.016f);
    EXPECT_TRUE(Se(ch).IsPlaying());
    EXPECT_EQ(Se(ch).time, 1.25f);
}

TEST_F(SoundManagerTest, ClipStillLoadingStartsWhenItArrives) {
    backend->deferred = true;
    Start();
    int ch = sm->PlaySe("a");
    EXPECT_TRUE(sm->IsClipLoading("a"));
    // One loading name in the list is enough; "zzz" was never requested.
    EXPECT_TRUE(sm->IsAnyClipLoading({"zzz", "a"}));
    EXPECT_EQ(sm->SeChannel(ch).EstimatedEndTime(), 0);  // length unknown yet: ends "now"
    Frame(0.016f);
    EXPECT_FALSE(Se(ch).IsPlaying());
    // Finishing the load only makes the clip available. The source is started by the update that
    // follows.
    backend->FinishAll();
    Frame(0.016f);
    EXPECT_FALSE(sm->IsClipLoading("a"));
    EXPECT_TRUE(Se(ch).IsPlaying());
    EXPECT_EQ(sm->GetClipManager()->GetClipLength("a"), 2.0f);
}

TEST_F(SoundManagerTest, MissingClipIsReportedOnceAndPlaysNothing) {
    engine::LogCapture log;
    Start({{"assetRootPath", "Sounds"}});
    int ch = sm->PlaySe("Missing");
    // The root path is joined in front for the backend only; the cache and the log keep the bare
    // name.
    EXPECT_EQ(backend->requested.back(), "Sounds/Missing");
    Frame(0.016f);
    EXPECT_FALSE(sm->SeChannel(ch).Busy());
    EXPECT_FALSE(Se(ch).IsPlaying());
    EXPECT_EQ(sm->GetClipManager()->Find("Missing")->Exception(), "can't load asset name=Missing");
    EXPECT_EQ(sm->GetClipManager()->Find("Missing")->ReferenceCount(), 0);
    // The second request finds the failed entry in the cache, so it neither loads nor logs again.
    sm->PlaySe("Missing");
    Frame(0.016f);
    EXPECT_EQ(log.Count(engine::LogLevel::Exception), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "can't load asset name=Missing"));
    EXPECT_EQ(backend->requested.size(), 1u);  // the failure stays cached
    EXPECT_FALSE(sm->BgmPlaying());

    // A different failure: the asset exists but has another type. The fake matches the full path,
    // root included.
    backend->notAudio.push_back("Sounds/Table");
    sm->PlaySe("Table");
    Frame(0.016f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "the asset is not AudioClip type=sound_test::NotAudio"));
}

TEST_F(SoundManagerTest, ThirtyThirdClipEvictsTheLeastRecentlyRequestedIdleClip) {
    Start();
    for (int i = 0; i < 33; ++i) backend->lengths["clip" + std::to_string(i)] = 1.0f;
    sm->PlaySe("clip0", 0, true);  // stays referenced by its looping channel
    for (int i = 1; i < 33; ++i) sm->Preload("clip" + std::to_string(i));
    sm->Preload("clip2");  // requested again: now among the most recent
    Frame(0.016f);
    auto* clips = sm->GetClipManager();
    // 33 clips against a limit of 32 means one must go. clip0 is the oldest but still referenced,
    // and clip2 was refreshed, so clip1 is evicted.
    EXPECT_EQ(clips->Count(), 32);
    EXPECT_NE(clips->Find("clip0"), nullptr);
    EXPECT_EQ(clips->Find("clip1"), nullptr);
    EXPECT_NE(clips->Find("clip2"), nullptr);
    EXPECT_EQ(clips->RankedNames().front(), "clip2");

    // Loading clips are not evicted either.
    backend->deferred = true;
    sm->Preload("late");
    Frame(0.016f);
    EXPECT_NE(clips->Find("late"), nullptr);
    // "late" brings the count to 33 again, and with clip1 gone and clip2 refreshed, clip3 is the
    // oldest idle clip.
    EXPECT_EQ(clips->Find("clip3"), nullptr);
    EXPECT_EQ(clips->Count(), 32);

    sm->UnloadUnused();
    // Idle clips go even below the limit. The loading one and the referenced one stay, listed with
    // the most recent request first.
    EXPECT_EQ(clips->RankedNames(), (std::vector<std::string>{"late", "clip0"}));
    sm->GetClipManager()->TryUnload("clip0");  // drop the channel's reference by hand
    EXPECT_EQ(clips->Find("clip0"), nullptr);
}

TEST_F(SoundManagerTest, MusicCrossFadesWithOverlapAndGap) {
    struct Case {
        float overlap;
        float startsAfter;
    };
    // The new music starts at the fade-out time minus the overlap: 1 - 0.4 = 0.6, and a negative
    // overlap leaves a gap, 1 + 0.5 = 1.5.
    for (Case c : {Case{0, 1.0f}, Case{0.4f, 0.6f}, Case{-0.5f, 1.5f}}) {
        Start();
        sm->PlayBgm("bgmA", -10);
        EXPECT_EQ(sm->BgmName(), "bgmA");
        EXPECT_TRUE(sm->BgmLooping());
        sm->PlayBgm("bgmB", 0, true, 1.0f, 0, c.overlap);
        EXPECT_EQ(sm->BgmName(), "bgmB");
        float t = 0;
        while (!Bgm(1).IsPlaying() && t < 3) {
            Frame(0.05f);
            t += 0.05f;
        }
        // Time is measured in steps of 0.05, so the check allows one step either side: for overlap
        // 0, roughly 1.0 to 1.1.
        EXPECT_NEAR(t, c.startsAfter + 0.05f, 0.051f) << c.overlap;
        Frame(1.0f);
        EXPECT_FALSE(sm->BgmChannel(0).Busy()) << c.overlap;  // the old music faded out and stopped
    }
}

TEST_F(SoundManagerTest, MusicFadeInEndsAtItsOwnLevelAndSameNameIsIgnored) {
    Start();
    sm->PlayBgm("bgmA", -10, true, 0, 2.0f);
    EXPECT_NEAR(sm->BgmChannel(0).FadedVolume(), -80, 1e-4);
    Frame(1.0f);
    // The fade-in rises linearly from -80 to the requested -10 over two seconds, so after one
    // second it is at -45.
    EXPECT_NEAR(sm->BgmChannel(0).FadedVolume(), -45, 1e-3);
    Frame(1.5f);
    EXPECT_NEAR(sm->BgmChannel(0).FadedVolume(), -10, 1e-4);
    Frame(1.0f);
    EXPECT_NEAR(sm->BgmChannel(0).FadedVolume(), -10, 1e-4);
    int plays = Bgm(0).playCount;
    // The request differs in volume, yet the name alone decides: nothing restarts and the next
    // channel stays 1.
    sm->PlayBgm("bgmA");
    EXPECT_EQ(Bgm(0).playCount, plays);
    EXPECT_EQ(sm->NextBgmChannelIndex(), 1);
}

TEST_F(SoundManagerTest, ReservedMusicStartsOnlyAfterTheCurrentOneStopped) {
    Start();
    sm->PlayBgm("bgmA", 0, false);
    // As with effects, the position must have been seen above 0 before End can count as a finish.
    Bgm(0).time = 0.5f;
    Frame(0.016f);
    sm->ReserveBgm("bgmB", 0, true);
    EXPECT_TRUE(sm->BgmReserved());
    EXPECT_EQ(sm->BgmName(), "bgmB");
    // Several frames pass to show that the reservation waits for the music to end, not for a
    // number of steps.
    for (int i = 0; i < 5; ++i) Frame(0.016f);
    EXPECT_TRUE(Bgm(0).IsPlaying());
    EXPECT_FALSE(Bgm(1).IsPlaying());
    Bgm(0).End();
    Frame(0.016f);
    EXPECT_FALSE(sm->BgmReserved());
    EXPECT_FALSE(Bgm(1).IsPlaying());  // released this step, starts on the next
    Frame(0.016f);
    EXPECT_TRUE(Bgm(1).IsPlaying());
    // The loop flag comes from the reserved music; bgmA was played without looping.
    EXPECT_TRUE(sm->BgmLooping());
}

TEST_F(SoundManagerTest, SecondReservationReplacesTheFirstAndStopEndsBoth) {
    Start();
    sm->PlayBgm("bgmA");
    Bgm(0).time = 0.5f;
    Frame(0.016f);
    sm->ReserveBgm("bgmB");
    // The second reservation must replace the waiting bgmB. Using the other channel would cut
    // bgmA.
    sm->ReserveBgm("bgmC");
    EXPECT_TRUE(Bgm(0).IsPlaying());  // the music both wait for is not cut
    EXPECT_EQ(sm->BgmName(), "bgmC");
    EXPECT_EQ(sm->GetClipManager()->Find("bgmB")->ReferenceCount(), 0);

    sm->StopBgm(0.5f);
    Frame(0.6f);
    // A released reservation starts one step later, so this extra frame would expose a bgmC that
    // survived the stop.
    Frame(0.016f);
    EXPECT_FALSE(sm->BgmPlaying());
    EXPECT_FALSE(sm->BgmChannel(0).Busy());
    EXPECT_FALSE(sm->BgmChannel(1).Busy());
}

// A new music while a reservation waits: the waiting one is dropped and the music it waited for
// fades out as asked; the new one must not take that channel and cut it.
TEST_F(SoundManagerTest, MusicRequestedWhileAReservationWaitsFadesTheCurrentMusic) {
    Start();
    sm->PlayBgm("bgmA", 0, false);
    Bgm(0).time = 0.5f;
    Frame(0.016f);
    sm->ReserveBgm("bgmB");
    sm->PlayBgm("bgmC", 0, true, 0.5f);
    EXPECT_EQ(sm->BgmName(), "bgmC");
    EXPECT_FALSE(sm->BgmReserved());
    EXPECT_EQ(sm->GetClipManager()->Find("bgmB")->ReferenceCount(), 0);
    Frame(0.25f);
    // Halfway through the 0.5 second fade-out, a gain of 1 would mean the fade never began and a
    // gain of 0 that bgmA was cut.
    ASSERT_TRUE(Bgm(0).IsPlaying());
    EXPECT_EQ(sm->BgmChannel(0).ClipName(), "bgmA");
    EXPECT_LT(Bgm(0).gain, 1.0f);
    EXPECT_GT(Bgm(0).gain, 0.0f);
    EXPECT_FALSE(Bgm(1).IsPlaying());  // starts once the fade-out is over
    Frame(0.3f);
    Frame(0.016f);
    EXPECT_FALSE(sm->BgmChannel(0).Busy());
    EXPECT_TRUE(Bgm(1).IsPlaying());
    EXPECT_EQ(sm->BgmChannel(1).ClipName(), "bgmC");
}

struct DecibelCase {
    float linear, db;
};

TEST(SoundManagerDecibel, ConversionsAtTheEdges) {
    const float lowest = std::numeric_limits<float>::lowest();
    for (DecibelCase c : {DecibelCase{1, 0}, DecibelCase{0.1f, -20}, DecibelCase{0.0001f, -80}, DecibelCase{10, 20}}) {
        EXPECT_NEAR(SoundManager::ToDecibel(c.linear), c.db, 1e-4) << c.linear;
        // The tolerance scales with the value, so 0.0001 is checked as strictly as 10.
        EXPECT_NEAR(SoundManager::FromDecibel(c.db), c.linear, c.linear * 1e-5f) << c.db;
    }
    // Zero, negative and NaN inputs have no usable logarithm and give the lowest finite float,
    // which converts back to exactly 0.
    EXPECT_EQ(SoundManager::ToDecibel(0), lowest);
    EXPECT_EQ(SoundManager::ToDecibel(-1), lowest);
    EXPECT_EQ(SoundManager::ToDecibel(std::nanf("")), lowest);
    EXPECT_EQ(SoundManager::FromDecibel(lowest), 0);
}

TEST_F(SoundManagerTest, DisposeReleasesEverything) {
    Start();
    sm->PlaySe("a");
    sm->PlayBgm("bgmA");
    sm->Dispose();
    EXPECT_EQ(sm->GetClipManager(), nullptr);
    // A disposed manager still accepts calls: requests are refused and updates do nothing audible.
    // TearDown then destroys it, so disposal must leave it destructible.
    EXPECT_EQ(sm->PlaySe("a"), SoundManager::NoChannel);
    sm->PlayBgm("bgmB");
    sm->ManualUpdate(0.016f);
    EXPECT_FALSE(sm->BgmPlaying());
}

}  // namespace
