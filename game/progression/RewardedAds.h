#pragma once
// The rewarded-advertisement calls the avatar offer makes, as one seam: the services hub in the
// game, a scripted fake in tests.
#include "engine/core/Routine.h"

namespace Quarn::Vimmo {
class SystemService;
}

namespace game {

/// What the avatar offer asks of the ad service.
class IRewardedAds {
public:
    virtual ~IRewardedAds() = default;
    /// Whether an ad is loaded and can be shown.
    virtual bool RewardedReady() const = 0;
    /// Ask for an ad to be loaded.
    virtual void LoadRewarded() = 0;
    /// Show the ad, to its end.
    virtual engine::Routine CoShowRewarded() = 0;
    /// Whether the last ad shown granted its reward.
    virtual bool LastRewardedReceived() const = 0;
    /// No interstitial right after a rewarded ad: restart the interstitial timer.
    virtual void ResetInterstitialTimer() = 0;
};

/// The services hub's rewarded ads.
class SystemServiceRewardedAds final : public IRewardedAds {
public:
    /// Forward to a hub that outlives this object (null: never ready).
    explicit SystemServiceRewardedAds(Quarn::Vimmo::SystemService* inService) : service(inService) {}
    bool RewardedReady() const override;
    void LoadRewarded() override;
    engine::Routine CoShowRewarded() override;
    bool LastRewardedReceived() const override;
    void ResetInterstitialTimer() override;

private:
    Quarn::Vimmo::SystemService* service;
};

}  // namespace game
