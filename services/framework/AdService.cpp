/*
 * Drives full-screen ads from one float timer per format, whose range encodes the load state.
 * CoStart stores the identifiers, waits for the network and registers the call-backs; ManualUpdate
 * then counts queued timers down, starts loads and polls for readiness. CoShow sets playing_ and
 * waits until OnHidden or PressEmergencyButton clears it, and these also set the timer for what
 * follows. ManualUpdate must run during start-up too, since it passes the network its time.
 */
#include "services/framework/AdService.h"

#include "engine/core/Log.h"
#include "engine/platform/Reachability.h"
#include "services/framework/AdjustWrapper.h"
#include "services/framework/Analytics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

namespace Quarn::Vimmo {

using engine::Log;

// Splits the float line into four bands: 4 is a countdown of four seconds (Queued), 0 is Loading,
// and the FLT_MAX constants fall beyond 1e10 on either side as Ready and Idle.
AdService::LoadState AdService::StateOf(float timer) {
    if (timer > 1e10f) return LoadState::Ready;
    if (timer > 0) return LoadState::Queued;
    if (timer > -1e10f) return LoadState::Loading;
    return LoadState::Idle;
}

// One failure waits 2 s, three wait 8 s, and six or more wait 64 s.
float AdService::BackOffSeconds(int failures) { return std::ldexp(1.0f, std::clamp(failures, 0, 6)); }

AdService::AdService(IAdNetwork& network) : network_(network) {}

const char* AdService::PlacementOf(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Banner: break;
    }
    return "banner";
}

// The timer and count are pointers to the members, so writes through the result change the
// service, while id is a copy. A banner would get the interstitial's state, so call-backs filter
// it out first.
AdService::Format AdService::Of(AdFormat format) {
    if (format == AdFormat::Rewarded) return {format, rewardedId_, &rewardedLoadTimer_, &rewardedLoadFailCount_};
    return {format, interstitialId_, &interstitialLoadTimer_, &interstitialLoadFailCount_};
}

engine::Routine AdService::CoStart(Analytics* analytics, const AdKeys* adKeys, AdjustWrapper* attribution) {
    analytics_ = analytics;
    attribution_ = attribution;
    loadStateCheckTimer_ = checkLoadStateInterval;
    rewardedLoadTimer_ = IdleTimer;
    emergencyButtonVisible_ = false;
    if (adKeys) {
        // An identifier that is none or empty switches its format off.
        if (AdKeys::IsSet(adKeys->MaxInterstitialAdUnitId())) interstitialId_ = adKeys->MaxInterstitialAdUnitId();
        if (AdKeys::IsSet(adKeys->MaxRewardedAdUnitId())) rewardedId_ = adKeys->MaxRewardedAdUnitId();
        if (AdKeys::IsSet(adKeys->MaxBannerAdUnitId())) bannerId_ = adKeys->MaxBannerAdUnitId();
    }
    network_.Initialize();
    while (!network_.IsInitialized()) co_await engine::NextFrame();
    // An exception in this block ends the routine before ready_ is set, so ManualUpdate never
    // steps the load timers.
    try {
        AdCallbacks cb;
        // The call-backs hold a bare this, so the service must still exist whenever the network
        // calls them.
        cb.onLoadFailed = [this](AdFormat f, const AdInfo&) { OnLoadFailed(f); };
        cb.onDisplayFailed = [this](AdFormat f, const AdInfo&) {
            if (analytics_)
                analytics_->AddErrorEvent(f == AdFormat::Rewarded ? "AddService.RewardedDisplayFailed"
                                                                  : "AddService.InterstitialDisplayFailed");
            // Ends the wait in CoShow without marking an ad as shown.
            OnHidden(f, false);
        };
        cb.onHidden = [this](AdFormat f, const AdInfo&) { OnHidden(f, true); };
        cb.onRevenuePaid = [this](AdFormat f, const AdInfo& info) { OnRevenuePaid(f, info); };
        cb.onClicked = [this](AdFormat f, const AdInfo&) { OnClicked(f); };
        cb.onRewardReceived = [this](AdFormat f, const AdInfo&) {
            // OnHidden reads this flag to choose between idling and reloading, so the reward
            // affects that choice only if it is reported before the ad is hidden.
            if (f == AdFormat::Rewarded) lastRewardedReceived_ = true;
        };
        cb.onLoaded = [this](AdFormat f, const AdInfo&) {
            // Only the banner listens: the first load shows it, later refreshes do not.
            if (f != AdFormat::Banner || bannerShownOnce_ || !bannerId_) return;
            bannerShownOnce_ = true;
            network_.ShowBanner(*bannerId_);
        };
        network_.SetCallbacks(std::move(cb));
        if (bannerId_) network_.CreateBanner(*bannerId_, {0.75f, 0.75f, 0.75f, 0.75f});
        // The interstitial loads unasked; the rewarded format stays idle until LoadRewarded.
        if (interstitialId_) interstitialLoadTimer_ = QueueAtOnce;
        std::string country = network_.CountryCode();
        std::transform(country.begin(), country.end(), country.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // None of the three spellings contains another, so each needs its own search; upper-casing
        // first lets "cn" match as well.
        isInChina_ = country.find("CN") != std::string::npos || country.find("CHN") != std::string::npos ||
                     country.find("CHINA") != std::string::npos;
        if (attribution_) attribution_->CheckNewAttStatus();
    } catch (const std::exception& e) {
        Log::ErrorF("AdService.CoStart: {}", e.what());
        co_return;
    }
    ready_ = true;
}

void AdService::ManualUpdate(float dt) {
    network_.ManualUpdate(dt);
    if (playing_) {
        playingSeconds_ += dt;
        if (playingSeconds_ >= emergencyNextButtonWaitTime) emergencyButtonVisible_ = true;
    }
    if (!ready_) return;
    // Each format runs its own countdown, so a rewarded offer never holds the interstitial back.
    StepTimer(AdFormat::Rewarded, dt);
    StepTimer(AdFormat::Interstitial, dt);
    // Readiness is polled, so a loaded ad can go unnoticed for about one interval.
    if ((loadStateCheckTimer_ -= dt) <= 0) {
        CheckLoadState();
        loadStateCheckTimer_ = checkLoadStateInterval;
    }
    // Reached only once ready_ is set, so a request made during start-up is kept until then.
    if (bannerDisableRequested_) {
        if (bannerId_) network_.HideBanner(*bannerId_);
        bannerDisableRequested_ = false;
    }
}

void AdService::StepTimer(AdFormat format, float dt) {
    Format f = Of(format);
    if (!f.id || StateOf(*f.timer) != LoadState::Queued) return;
    *f.timer -= dt;
    if (*f.timer <= 0) StartLoad(format);
}

void AdService::StartLoad(AdFormat format) {
    Format f = Of(format);
    if (!engine::Reachability::IsReachable()) {
        // Offline: a failure without asking the network, always retried after the first delay.
        *f.failures = 0;
        // OnLoadFailed raises the count from 0 to 1, so each offline retry comes after 2 s.
        OnLoadFailed(format);
        return;
    }
    *f.timer = 0;
    if (format == AdFormat::Rewarded) Log::Info("LoadRewarded");
    // The timer already reads Loading at this point, so a failure reported from inside Load can
    // store its retry delay without being overwritten.
    network_.Load(format, *f.id);
}

void AdService::OnLoadFailed(AdFormat format) {
    if (format == AdFormat::Banner) return;
    Format f = Of(format);
    ++*f.failures;
    // The positive delay moves the format from Loading back to Queued, and StepTimer starts the
    // retry when it runs out.
    const float delay = BackOffSeconds(*f.failures);
    *f.timer = delay;
    Log::InfoF("{}{} t={}", format == AdFormat::Rewarded ? "Rewarded Load Failed: " : "Interstitial Load Failed: ",
               *f.failures, delay);
}

void AdService::CheckLoadState() {
    for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
        Format f = Of(format);
        // Skipping the other states keeps a pending retry delay from being replaced.
        if (!f.id || StateOf(*f.timer) != LoadState::Loading) continue;
        if (network_.IsReady(format, *f.id)) {
            *f.timer = ReadyTimer;
            *f.failures = 0;
        }
    }
}

void AdService::LoadRewarded() {
    if (!rewardedId_ || StateOf(rewardedLoadTimer_) != LoadState::Idle) return;
    rewardedLoadTimer_ = QueueAtOnce;
}

void AdService::OnHidden(AdFormat format, bool shown) {
    if (format == AdFormat::Banner) return;
    playing_ = false;
    if (shown) lastAdShown_ = true;
    // A rewarded ad that paid out waits for the next LoadRewarded; one that ended without a
    // reward, like any interstitial, is queued again at once.
    if (format == AdFormat::Rewarded && lastRewardedReceived_) {
        rewardedLoadTimer_ = IdleTimer;
    } else {
        *Of(format).timer = QueueAtOnce;
    }
}

void AdService::OnRevenuePaid(AdFormat format, const AdInfo& info) {
    // Re-arms the banner's click report, so a banner reports at most one click between two revenue
    // call-backs, even when the revenue is zero.
    if (format == AdFormat::Banner) currentBannerClicked_ = false;
    if (info.revenue > 0 && analytics_)
        analytics_->AddRevenueEvent(PlacementOf(format), info.revenue, info.networkName, info.adUnitId, info.placement);
}

void AdService::OnClicked(AdFormat format) {
    bool& once = format == AdFormat::Banner ? currentBannerClicked_ : currentFullScreenAdClicked_;
    if (once) return;
    once = true;
    if (analytics_) analytics_->AddEvent("vx_ad_click", {Analytics::Param("placement", PlacementOf(format))});
}

// Clearing playing_ releases the loop in CoShow. lastRewardedReceived_ is left alone, so the
// button itself grants no reward.
void AdService::PressEmergencyButton() {
    if (!playing_) return;
    playing_ = false;
    // The shown ad is spent and its end will not be reported: load the next one.
    *Of(playingFormat_).timer = QueueAtOnce;
    lastAdShown_ = true;
    emergencyButtonVisible_ = false;
}

void AdService::ResetAudioDevice() {
    if (audioDeviceReset_) audioDeviceReset_();
}

engine::Routine AdService::CoShowInterstitial(std::optional<std::string> placement) {
    co_await CoShow(AdFormat::Interstitial, placement.value_or(""));
}

engine::Routine AdService::CoShowRewarded() { co_await CoShow(AdFormat::Rewarded, ""); }

// The placement is taken by value so that it lives in the coroutine's frame across waits. A call
// made while an ad plays returns at once and leaves the result flags of the running request
// untouched.
engine::Routine AdService::CoShow(AdFormat format, std::string placement) {
    if (playing_) co_return;
    if (format == AdFormat::Rewarded) lastRewardedReceived_ = false;
    lastAdShown_ = false;
    Format f = Of(format);
    if (f.id) {
        if (StateOf(*f.timer) == LoadState::Ready) {
            // Set before Show, so an end reported from inside that call clears it and the loop
            // below does not wait.
            playing_ = true;
            playingSeconds_ = 0;
            currentFullScreenAdClicked_ = false;
            playingFormat_ = format;
            network_.Show(format, *f.id, placement);
            while (playing_) co_await engine::NextFrame();
            // Runs after either way out of the loop, the hidden report or the emergency button.
            ResetAudioDevice();
        } else if (format == AdFormat::Interstitial && analytics_) {
            analytics_->AddEvent("vx_interstitial_not_ready");
        }
    }
    emergencyButtonVisible_ = false;
}

}  // namespace Quarn::Vimmo
