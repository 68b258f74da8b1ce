// The part of the services hub that runs each frame and around each level.
#include "engine/core/Log.h"
#include "services/framework/AdService.h"
#include "services/framework/AdjustWrapper.h"
#include "services/framework/CpiTestKit.h"
#include "services/framework/StoreReview.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundManager.h"

namespace Quarn::Vimmo {

using Param = Analytics::Param;

// Each call with a manager runs its ManualStart, even if the same one was set before; null just
// clears the reference.
void SystemService::SetSoundManager(SoundManager* manager) {
    soundManager_.Reset(manager);
    if (manager) manager->ManualStart();
}

SoundManager* SystemService::GetSoundManager() const { return soundManager_.Get(); }

// While an ad plays, the play, level and interstitial clocks stand still, but the sound manager,
// the services and the routines still advance, so a routine waiting for the ad can go on.
void SystemService::ManualUpdate(float deltaTime) {
    // 1.
    if (SoundManager* sound = soundManager_.Get()) sound->ManualUpdate(deltaTime);
    // 2. An ad holds every clock of play.
    if (!AdPlaying()) {
        saveData_.totalPlayTime += deltaTime;
        const float threshold = resolutionSettings_.resolutionUpdateTimeThreshold;
        // True only in the frame that carries the level clock over the threshold, so at most once
        // per level. With a threshold of 10, a clock at 9.99 and a step of 0.02, 9.99 < 10 <=
        // 10.01 holds. The average uses the clock and frame count from before this step, so the
        // two match: 9.99 s over 600 frames gives 16.65 ms.
        if (levelTime_ < threshold && threshold <= levelTime_ + deltaTime && levelFrames_ > 0)
            TryChangeResolution(levelTime_ * 1000.0f / static_cast<float>(levelFrames_), true);
        levelTime_ += deltaTime;
        ++levelFrames_;
        interstitialTimer_ += deltaTime;
    }
    // 3.
    if (adService_) adService_->ManualUpdate(deltaTime);
    if (cpiTestKit_) cpiTestKit_->ManualUpdate(deltaTime);
    if (noConnectionWindow_) noConnectionWindow_->ManualUpdate(deltaTime);
    if (reviewFlow_) reviewFlow_->ManualUpdate(deltaTime);
    FlushLoggedExceptions();
    analytics_->TrySend();
    // 4.
    canvasEnabled_ = (adService_ && adService_->AnyVisible()) || (noConnectionWindow_ && noConnectionWindow_->Shown()) ||
                     debugMenuShown_ || levelMoveDebug_ || fpsView_;
    // 5.
    SendAttributionOnce();
    // Ticked last, so routines resumed here see the clocks and services already updated for this
    // frame.
    routines_.Tick(deltaTime, deltaTime);
}

// Polled every frame until the attribution is there; the flag then keeps the event from being
// added again on later frames.
void SystemService::SendAttributionOnce() {
    if (attributionSent_ || !adjust_ || !adjust_->Attribution()) return;
    attributionSent_ = true;
    const AdjustWrapper::AttributionInfo& a = *adjust_->Attribution();
    // A missing cost amount is sent as 0, so it looks the same as a real cost of zero.
    analytics_->AddEvent("vx_attribution", {Param("attr_ad_id", std::optional(a.AdId)),
                                            Param("attr_network", std::optional(a.Network)),
                                            Param("attr_ad_group", std::optional(a.AdGroup)),
                                            Param("attr_campaign", std::optional(a.Campaign)),
                                            Param("attr_creative", std::optional(a.Creative)),
                                            Param("attr_click_label", std::optional(a.ClickLabel)),
                                            Param("attr_tracker_name", std::optional(a.TrackerName)),
                                            Param("attr_tracker_token", std::optional(a.TrackerToken)),
                                            Param("attr_cost_type", std::optional(a.CostType)),
                                            Param("attr_cost_amount", a.CostAmount.value_or(0.0)),
                                            Param("attr_cost_currency", std::optional(a.CostCurrency)),
                                            Param("attr_fb_install_referrer", std::optional(a.FbInstallReferrer))});
    engine::Log::Info(a.ToString());
}

// The order matters: the tuning needs the old level's clock and frame count, so it runs before
// both are cleared.
void SystemService::OnLevelStart(bool sendEvent, bool enableOpaqueTextureThisLevelOnly) {
    // The level that just ended measured long enough: a full step of the tuning.
    if (levelTime_ >= resolutionSettings_.resolutionUpdateTimeThreshold && levelFrames_ > 0)
        TryChangeResolution(levelTime_ * 1000.0f / static_cast<float>(levelFrames_), false);
    // From here SendLevelEvent measures the new level.
    levelTime_ = 0;
    levelFrames_ = 0;
    if (sendEvent) {
        analytics_->AddEvent(Analytics::EventType::LevelStart, {Param("total_play_time", saveData_.totalPlayTime)});
        if (levelEventSink_) levelEventSink_("vx_level_start", 0, 0, saveData_.totalPlayTime);
    }
    // Stores the play time gathered since the last save, as ManualUpdate changes it only in
    // memory.
    Save();
    // Recorded in pipeline_ whichever branch follows. An applier takes the place of ApplyPipeline,
    // and before the start-up without one, only the record changes.
    pipeline_.opaqueTexture = enableOpaqueTextureThisLevelOnly;
    if (opaqueTextureApplier_) {
        opaqueTextureApplier_(enableOpaqueTextureThisLevelOnly);
    } else if (started_) {
        ApplyPipeline();
    }
}

// The level clock is not stopped here: it runs on until the next OnLevelStart, so a later event of
// the same level reports a longer time.
void SystemService::OnLevelEnd(bool sendEvent) {
    if (sendEvent) SendLevelEvent("vx_level_end");
}

void SystemService::OnLevelFail(bool sendEvent) {
    if (sendEvent) SendLevelEvent("vx_level_fail");
}

// Reports the clock of the level now running, just as OnLevelEnd does, under a different event
// name.
void SystemService::OnPastLevelEnd(bool sendEvent) {
    if (sendEvent) SendLevelEvent("vx_past_level_end");
}

void SystemService::OnPastLevelFail(bool sendEvent) {
    if (sendEvent) SendLevelEvent("vx_past_level_fail");
}

// Averages in seconds, unlike the milliseconds handed to TryChangeResolution: 30 s over 1800
// frames gives about 0.0167.
void SystemService::SendLevelEvent(const char* eventName) {
    // A level ended in its first frame has no frames to average.
    const float avgFrameTime = levelFrames_ > 0 ? levelTime_ / static_cast<float>(levelFrames_) : 0.0f;
    engine::Log::InfoF("SystemService: {} level_time={:.2f}", eventName, levelTime_);
    std::vector<Param> params{Param("level_time", double(levelTime_)), Param("avg_frame_time", double(avgFrameTime)),
                              Param("total_play_time", saveData_.totalPlayTime)};
    // The cleared level is the back-end's standard level end; the others are ours.
    if (std::string_view(eventName) == "vx_level_end") {
        analytics_->AddEvent(Analytics::EventType::LevelEnd, std::move(params));
    } else {
        analytics_->AddEvent(eventName, std::move(params));
    }
    // The sink gets the plain event name in every case, also for the level end that analytics
    // receives as a standard event type.
    if (levelEventSink_) levelEventSink_(eventName, levelTime_, avgFrameTime, saveData_.totalPlayTime);
}

// Zero, negative and NaN values all fail v > 0 and are stored as 0, which clears the override.
void SystemService::SetShadowDistanceOverride(float v) {
    shadowDistanceOverride_ = v > 0 ? v : 0;
    ApplyShadowDistance();
}

// An override of 100 gives 100 whatever the cascades; without one the saved cascade flag picks 256
// or 64.
float SystemService::ShadowDistance() const {
    return shadowDistanceOverride_ > 0 ? shadowDistanceOverride_ : GetShadowDistance(saveData_.shadowCascadeEnabled);
}

// Works out the distance anew from the override and the cascade flag, so it has to run after a
// change to either for the pipeline to follow.
void SystemService::ApplyShadowDistance() {
    pipeline_.shadowDistance = ShadowDistance();
    if (shadowDistanceApplier_) {
        shadowDistanceApplier_(ShadowDistance());
    } else if (started_) {
        ApplyPipeline();
    }
}

}  // namespace Quarn::Vimmo
