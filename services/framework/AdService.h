#pragma once
// Interstitial, rewarded and banner ads over an ad network: loading with back-off, waiting for a
// shown ad with an emergency exit, revenue and click reports, and the region check.
#include "engine/core/Routine.h"
#include "services/framework/AdKeys.h"
#include "services/framework/IAdNetwork.h"

#include <cfloat>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quarn::Vimmo {

class Analytics;
class AdjustWrapper;

/// The ad service; main thread only.
class AdService {
public:
    /// Timer value of a loaded ad.
    static constexpr float ReadyTimer = FLT_MAX;
    /// Timer value of a format with nothing loaded or queued.
    static constexpr float IdleTimer = -FLT_MAX;
    /// Countdown that queues a load for the next update.
    static constexpr float QueueAtOnce = 0.001f;

    /// State of one full-screen format, read from its timer.
    enum class LoadState { Idle = 0, Queued = 1, Loading = 2, Ready = 3 };
    /// The state a timer value encodes.
    static LoadState StateOf(float timer);
    /// Seconds before the next try after n consecutive failures: 2^min(n, 6).
    static float BackOffSeconds(int failures);

    /// Seconds a shown ad may run before the emergency button shows.
    float emergencyNextButtonWaitTime = 5;
    /// Seconds between asks whether a loading ad is ready.
    float checkLoadStateInterval = 1;

    /// A service over network (which must outlive it).
    explicit AdService(IAdNetwork& network);

    /// Start routine: initialise the network, register the call-backs of the formats that have an
    /// identifier, read the country, then drive loading. attribution may be null.
    engine::Routine CoStart(Analytics* analytics, const AdKeys* adKeys, AdjustWrapper* attribution);
    /// Once per rendered frame with unscaled seconds: the network's clock, the load timers of both
    /// formats (each its own), the load-state check, the banner request, the emergency clock.
    void ManualUpdate(float deltaTime);
    /// Show the interstitial when loaded (else report "vx_interstitial_not_ready"), wait for its end.
    engine::Routine CoShowInterstitial(std::optional<std::string> placement);
    /// Show the rewarded ad when loaded, wait for its end; then read LastRewardedReceived.
    engine::Routine CoShowRewarded();
    /// Ask for a rewarded ad: a load starts only when none is loaded, loading or waiting for its
    /// retry, so asking every frame never cuts the back-off short.
    void LoadRewarded();
    /// Hide the banner at the next update.
    void HideBanner() { bannerDisableRequested_ = true; }
    /// The network's own debug screens.
    void ShowMediationDebugger() { network_.ShowMediationDebugger(); }
    void ShowCreativeDebugger() { network_.ShowCreativeDebugger(); }
    /// Re-open the audio output after a full-screen ad (set by the hub's owner).
    void SetAudioDeviceReset(std::function<void()> reset) { audioDeviceReset_ = std::move(reset); }
    /// Re-open the audio output with its configuration.
    void ResetAudioDevice();

    /// The emergency button was pressed: the ad counts as shown and as ended.
    void PressEmergencyButton();
    /// Whether the emergency button shows.
    bool AnyVisible() const { return emergencyButtonVisible_; }

    /// Whether a rewarded ad is loaded.
    bool RewardedReady() const { return StateOf(rewardedLoadTimer_) == LoadState::Ready; }
    /// Whether an interstitial is loaded.
    bool InterstitialReady() const { return StateOf(interstitialLoadTimer_) == LoadState::Ready; }
    /// A full-screen ad shows and has not been reported finished.
    bool Playing() const { return playing_; }
    /// The last full-screen request ended with an ad shown.
    bool LastAdShown() const { return lastAdShown_; }
    /// The last rewarded ad granted its reward.
    bool LastRewardedReceived() const { return lastRewardedReceived_; }
    /// The network says the device is in China.
    bool IsInChina() const { return isInChina_; }
    /// The network finished initialising and loading runs.
    bool Ready() const { return ready_; }
    /// The interstitial's timer (see StateOf).
    float InterstitialLoadTimer() const { return interstitialLoadTimer_; }
    /// The rewarded timer.
    float RewardedLoadTimer() const { return rewardedLoadTimer_; }
    /// Consecutive interstitial load failures.
    int InterstitialLoadFailCount() const { return interstitialLoadFailCount_; }
    /// Consecutive rewarded load failures.
    int RewardedLoadFailCount() const { return rewardedLoadFailCount_; }
    /// Seconds the shown ad has run.
    float PlayingSeconds() const { return playingSeconds_; }

private:
    struct Format {
        AdFormat format;
        std::optional<std::string> id;
        float* timer;
        int* failures;
    };
    Format Of(AdFormat format);
    void StepTimer(AdFormat format, float dt);
    void StartLoad(AdFormat format);
    void OnLoadFailed(AdFormat format);
    void OnHidden(AdFormat format, bool shown);
    void OnRevenuePaid(AdFormat format, const AdInfo& info);
    void OnClicked(AdFormat format);
    void CheckLoadState();
    engine::Routine CoShow(AdFormat format, std::string placement);
    static const char* PlacementOf(AdFormat format);

    IAdNetwork& network_;
    Analytics* analytics_ = nullptr;
    AdjustWrapper* attribution_ = nullptr;
    std::optional<std::string> interstitialId_, rewardedId_, bannerId_;
    bool ready_ = false;
    bool playing_ = false;
    AdFormat playingFormat_ = AdFormat::Interstitial;
    bool lastAdShown_ = false;
    bool lastRewardedReceived_ = false;
    bool isInChina_ = false;
    bool emergencyButtonVisible_ = false;
    bool bannerDisableRequested_ = false;
    bool bannerShownOnce_ = false;
    bool currentBannerClicked_ = false;
    bool currentFullScreenAdClicked_ = false;
    int interstitialLoadFailCount_ = 0;
    int rewardedLoadFailCount_ = 0;
    float interstitialLoadTimer_ = IdleTimer;
    float rewardedLoadTimer_ = IdleTimer;
    float loadStateCheckTimer_ = 0;
    float playingSeconds_ = 0;
    std::function<void()> audioDeviceReset_;
};

}  // namespace Quarn::Vimmo
