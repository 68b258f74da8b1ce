// The services hub's ad routines: interstitial pacing with the one store review request, and the
// full-screen ads with the game's sound faded out around them.
#include "engine/core/Log.h"
#include "services/framework/AdService.h"
#include "services/framework/StoreReview.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundManager.h"

namespace Quarn::Vimmo {

using engine::Log;

// Runs in a fixed order: wait out the connection window, then the review, then the ad. The review
// branch leaves without touching interstitialTimer_, so the next opportunity can still show an ad.
engine::Routine SystemService::CoTryShowInterstitial(float interval, std::optional<std::string> placement) {
    ++interstitialRequests_;
    lastInterstitialInterval_ = interval;
    // 1.
    lastInterstitialShown_ = false;
    if (noConnectionWindow_) {
        noConnectionWindow_->Check();
        while (noConnectionWindow_->Shown()) co_await engine::NextFrame();
    }
    // 2. Once per installation, in place of an interstitial.
    if (!saveData_.reviewRequested && saveData_.totalPlayTime >= reviewRequestTimeInSeconds) {
        Log::Info(fmt::format("StoreReview: {} >= {}", saveData_.totalPlayTime, reviewRequestTimeInSeconds));
        if (reviewFlow_) co_await StoreReview::CoRequestReview(*reviewFlow_);
        analytics_->AddEvent("vx_store_review");
        // Set even when the flow ended with an error, since CoRequestReview only logs it; the
        // saved flag then rules out another request.
        saveData_.reviewRequested = true;
        Save();
        co_return;
    }
    // 3.
    if (interstitialTimer_ < interval || !adService_) co_return;
    co_await CoFadeAround(adService_->CoShowInterstitial(std::move(placement)));
    // The timer restarts only for an ad that was shown. With an interval of 30 and a timer at 45,
    // a failed ad leaves 45 standing and the next opportunity may try again at once.
    if (adService_->LastAdShown()) {
        interstitialTimer_ = 0;
        lastInterstitialShown_ = true;
    }
}

// Takes the ad routine by value, so this routine owns it for as long as it waits on it.
engine::Routine SystemService::CoFadeAround(engine::Routine show) {
    SoundManager* sound = soundManager_.Get();
    float master = 0;
    if (sound) {
        sound->StopAllSe();
        // Read before the fade starts; read afterwards, it could give the lowered level, and the
        // closing fade would not bring the sound back.
        master = sound->MasterVolume();
        sound->FadeMasterVolume(sound->SilenceThresholdDb(), 0.5f);
    }
    co_await std::move(show);
    if (adService_) adService_->ResetAudioDevice();
    // The manager may have gone with its scene while the ad played.
    if ((sound = soundManager_.Get())) sound->FadeMasterVolume(master, 0.5f);
}

// Without an ad service this ends at once and LastRewardedReceived gives false, so a caller grants
// nothing.
engine::Routine SystemService::CoShowRewarded() {
    if (!adService_) co_return;
    co_await CoFadeAround(adService_->CoShowRewarded());
}

bool SystemService::RewardedReady() const { return adService_ && adService_->RewardedReady(); }
bool SystemService::LastRewardedReceived() const { return adService_ && adService_->LastRewardedReceived(); }
void SystemService::LoadRewarded() {
    if (adService_) adService_->LoadRewarded();
}
bool SystemService::InterstitialReady() const { return adService_ && adService_->InterstitialReady(); }
bool SystemService::AdPlaying() const { return adService_ && adService_->Playing(); }
void SystemService::HideBanner() {
    if (adService_) adService_->HideBanner();
}
void SystemService::ShowMediationDebugger() {
    if (adService_) adService_->ShowMediationDebugger();
}
void SystemService::ShowCreativeDebugger() {
    if (adService_) adService_->ShowCreativeDebugger();
}

}  // namespace Quarn::Vimmo
