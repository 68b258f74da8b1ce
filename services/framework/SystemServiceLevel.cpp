// The part of the services hub that the game driver calls each frame and around each level.
#include "engine/core/Log.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundManager.h"

namespace Quarn::Vimmo {

void SystemService::SetSoundManager(SoundManager* manager) {
    soundManager_.Reset(manager);
    if (manager) manager->ManualStart();
}

SoundManager* SystemService::GetSoundManager() const { return soundManager_.Get(); }

void SystemService::ManualUpdate(float deltaTime) {
    if (SoundManager* sound = soundManager_.Get()) sound->ManualUpdate(deltaTime);
    // No ad service yet, so no ad ever holds the clocks.
    saveData_.totalPlayTime += deltaTime;
    levelTime_ += deltaTime;
    ++levelFrames_;
    interstitialTimer_ += deltaTime;
}

void SystemService::OnLevelStart(bool sendEvent, bool enableOpaqueTextureThisLevelOnly) {
    levelTime_ = 0;
    levelFrames_ = 0;
    if (sendEvent && levelEventSink_) levelEventSink_("vx_level_start", 0, 0, saveData_.totalPlayTime);
    Save();
    if (opaqueTextureApplier_) opaqueTextureApplier_(enableOpaqueTextureThisLevelOnly);
}

void SystemService::OnLevelEnd(bool sendEvent) {
    if (sendEvent) SendLevelEvent("vx_level_end");
}

void SystemService::OnLevelFail(bool sendEvent) {
    if (sendEvent) SendLevelEvent("vx_level_fail");
}

void SystemService::SendLevelEvent(const char* eventName) {
    // A level ended in its first frame has no frames to average.
    const float avgFrameTime = levelFrames_ > 0 ? levelTime_ / static_cast<float>(levelFrames_) : 0.0f;
    engine::Log::InfoF("SystemService: {} level_time={:.2f}", eventName, levelTime_);
    if (levelEventSink_) levelEventSink_(eventName, levelTime_, avgFrameTime, saveData_.totalPlayTime);
}

void SystemService::SetShadowDistanceOverride(float v) {
    shadowDistanceOverride_ = v > 0 ? v : 0;
    ApplyShadowDistance();
}

float SystemService::ShadowDistance() const {
    return shadowDistanceOverride_ > 0 ? shadowDistanceOverride_ : GetShadowDistance(saveData_.shadowCascadeEnabled);
}

void SystemService::ApplyShadowDistance() {
    if (shadowDistanceApplier_) shadowDistanceApplier_(ShadowDistance());
}

engine::Routine SystemService::CoTryShowInterstitial(float interval, std::optional<std::string> placement) {
    (void)placement;
    ++interstitialRequests_;
    lastInterstitialInterval_ = interval;
    co_return;
}

}  // namespace Quarn::Vimmo
