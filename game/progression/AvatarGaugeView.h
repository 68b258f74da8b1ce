#pragma once
// The avatar unlock gauge: the gauge fills by this level's point, the avatar is revealed when it
// is full, and until then a rewarded advertisement can unlock it at once. Only one animation
// advances per frame (fade, then gauge, then reveal); buttons wait while any runs.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/progression/AvatarTable.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RawImage;
class RectTransform;
class RenderTexture;
class Text;
}  // namespace engine

namespace game {

class Main;
class SkinPreviewCaptureService;

/// The gauge view.
class AvatarGaugeView final : public engine::Component {
    ZB_COMPONENT(AvatarGaugeView)
public:
    /// Where the rewarded offer stands.
    enum class RewardedAdStateType : std::int32_t { None = 0, RequestReady = 1, Ready = 2, RequestShow = 3, Received = 4 };

    /// A fade of the whole view.
    struct FadeAnimationState {
        float ElapsedTime = 0;
        float Duration = 0;
        float FromAlpha = 0;
        float ToAlpha = 1;
        /// Close the view when the fade ends.
        bool CloseRequest = false;
    };
    /// The gauge filling, then flashing.
    struct GaugeAnimationState {
        float WaitCountdown = 0;
        float ElapsedTime = 0;
        float Duration = 0;
        float FromRatio = 0;
        float ToRatio = 0;
        float FlashElapsedTime = 0;
        float FlashDuration = 0;
    };
    /// The reveal.
    struct UnlockAnimationState {
        float WaitCountdown = 0;
        float ElapsedTime = 0;
        float Duration = 0;
    };

    /// Fades the whole view.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// Rays behind the avatar, shown by the reveal.
    engine::Ref<engine::Image> rotateLight;
    /// Glow over the avatar, faded out by the reveal.
    engine::Ref<engine::Image> glow;
    /// Both show the preview; the light one is tinted (black: a silhouette).
    engine::Ref<engine::RawImage> previewDark;
    engine::Ref<engine::RawImage> previewLight;
    /// The gauge's full height and the mask whose height shows the fill.
    engine::Ref<engine::RectTransform> gaugeRoot;
    engine::Ref<engine::RectTransform> gaugeMask;
    /// Fill percentage.
    engine::Ref<engine::Text> gaugeText;
    /// Watch an ad; decline; tap anywhere after unlocking.
    engine::Ref<engine::Button> rewardButton;
    engine::Ref<engine::Button> noThanksButton;
    engine::Ref<engine::Button> backgroundButton;
    /// Headline, and the hint that a tap continues.
    engine::Ref<engine::Text> mainLabel;
    engine::Ref<engine::Text> continueLabel;
    /// Spinner while no ad is ready.
    engine::Ref<engine::Image> rewardLoadingIcon;
    /// Tick marks: one segment per point.
    engine::Ref<engine::RectTransform> previewDotLinesRoot;
    engine::Ref<engine::RectTransform> previewDotLinePrefab;
    /// Delay before the decline button appears.
    float noThanksButtonVisibleSeconds = 4;
    /// Preview texture size when the preview image has no laid-out size.
    engine::Vec2 fallbackPreviewSize{512, 512};

    void Reflect(engine::FieldList& f) override;

    /// Start on an avatar with the gauge before and after this level's point.
    void ManualStart(Main& main, SkinPreviewCaptureService* captureService, const AvatarData& avatar, bool isUnlocked,
                     float initialGaugeRatio, float targetGaugeRatio);
    /// Once per rendered frame.
    void ManualUpdate(float deltaTime);
    /// Release the preview.
    void ManualOnDestroy();
    /// An ad can be shown.
    void OnRewardedAdReady();
    /// The reward was granted: fill, flash and reveal.
    void OnRewardReceived();
    /// The ad ended without a reward.
    void OnRewardReceiveFailed();
    /// Button handlers.
    void OnRewardButtonClicked();
    void OnNoThanksButtonClicked();
    void OnBackgroundButtonClicked();

    /// Set when the closing fade has ended.
    bool IsClosed() const { return isClosed; }
    /// The offer's state.
    RewardedAdStateType RewardedAdState() const { return rewardedAdState; }
    /// Whether an animation runs.
    bool IsAnimating() const { return fadeAnimationState || gaugeAnimationState || unlockAnimationState; }
    /// Whether the avatar is unlocked (from the start, or after the reveal).
    bool IsUnlocked() const { return isUnlocked; }
    /// The gauge ratio shown.
    float ShownGaugeRatio() const { return shownRatio; }
    /// Number of tick marks made.
    int TickCount() const { return tickCount; }
    /// The ratio of points to a requirement, as the gauge shows it: 0..1, full for a requirement of 0 or less.
    static float GaugeRatio(std::int32_t points, std::int32_t requiredPoints);

private:
    void SetGauge(float ratio);
    void StartGaugeAnimation(float from, float to, float duration, bool flash);
    void StartUnlockAnimation();
    void StartFade(float from, float to, bool close);
    void ResetNoThanksCountdown();
    void UpdateFade(float deltaTime);
    void UpdateGauge(float deltaTime);
    void UpdateUnlock(float deltaTime);
    void PlaySe(int se);

    engine::Ref<Main> main;
    AvatarData avatar;
    std::shared_ptr<engine::RenderTexture> previewTexture;
    bool isClosed = false;
    bool isUnlocked = false;
    RewardedAdStateType rewardedAdState = RewardedAdStateType::None;
    float initialGaugeRatio = 0;
    float targetGaugeRatio = 0;
    float noThanksButtonVisibleCountdown = 0;
    float shownRatio = 0;
    int tickCount = 0;
    std::optional<FadeAnimationState> fadeAnimationState;
    std::optional<GaugeAnimationState> gaugeAnimationState;
    std::optional<UnlockAnimationState> unlockAnimationState;
};

}  // namespace game
