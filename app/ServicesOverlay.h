#pragma once
// What the services draw over the game in the window: the house ads of the local ad network
// (full screen and the banner strip), the emergency button, the review dialog, the no-connection
// window, the debug level buttons, the frame-rate view and the debug menu. Drawn with Dear ImGui
// in the game's own colours; only the window has it (the headless runner watches ads by itself).
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

#include <string>

namespace Quarn::Vimmo {
class LocalAdNetwork;
class LocalReviewFlow;
class SystemService;
}  // namespace Quarn::Vimmo

namespace app {

/// The services' screens in the window.
class ServicesOverlay {
public:
    /// The overlay of a hub with its local network and review flow (all outlive it).
    ServicesOverlay(Quarn::Vimmo::SystemService& service, Quarn::Vimmo::LocalAdNetwork& network,
                    Quarn::Vimmo::LocalReviewFlow& review)
        : service_(service), network_(network), review_(review) {}

    /// Build this frame's screens (between the UI renderer's BeginFrame and Render).
    void Draw(float screenW, float screenH, float frameMs);
    /// Height of the banner strip in pixels for a screen, 0 while no banner shows.
    float BannerHeight(float screenW, float screenH) const;
    /// Pointer presses of the frame (origin bottom left) for the hidden gesture.
    void Tap(const engine::Vec2& position, float screenW, float screenH, double time);
    /// Run a debug action by name: "interstitial", "rewarded", "review", "debug", "offline".
    /// False for an unknown name.
    bool Run(const std::string& action);

private:
    void DrawFullScreenAd(float w, float h);
    void DrawBanner(float w, float h);
    void DrawEmergency(float w, float h);
    void DrawReview(float w, float h);
    void DrawNoConnection(float w, float h);
    void DrawLevelButtons(float w, float h);
    void DrawFpsView(float frameMs);
    void DrawDebugMenu(float w, float h, float frameMs);
    engine::Routine CoShowInterstitialNow();
    engine::Routine CoShowRewardedNow();

    Quarn::Vimmo::SystemService& service_;
    Quarn::Vimmo::LocalAdNetwork& network_;
    Quarn::Vimmo::LocalReviewFlow& review_;
    std::string lastReward_;
    float smoothedMs_ = 0;
};

}  // namespace app
