/*
 * Shows progress towards an avatar, offers an ad to finish it and plays the reveal. ManualStart
 * comes first: it binds the buttons, prepares the preview and sets up the fade, the gauge fill
 * and, for an unlocked avatar, the reveal all at once. ManualUpdate advances just the first
 * pending one, which turns them into a sequence. Ad callbacks and taps move rewardedAdState, and
 * the view only records a request to show an ad for its owner to read. Closing is a fade whose end
 * sets isClosed; ManualOnDestroy then gives up the preview texture.
 */
#include "game/progression/AvatarGaugeView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/Main.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/ViewParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace math = engine::math;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

engine::Vec2 WholeSizeOf(const engine::RectTransform* rect, const engine::Vec2& fallback) {
    if (!rect || rect->anchorMin != rect->anchorMax) return fallback;
    return {std::trunc(rect->sizeDelta.x), std::trunc(rect->sizeDelta.y)};
}

float AvatarGaugeView::GaugeRatio(std::int32_t points, std::int32_t requiredPoints) {
    // A requirement of nothing is met by any points; integer division would read 0 % throughout.
    if (requiredPoints <= 0) return 1;
    // Converting before dividing keeps the fraction: 3 of 4 gives 0.75. Surplus points, such as 5
    // of 4, clamp to 1.
    return Clamp01(static_cast<float>(points) / static_cast<float>(requiredPoints));
}

void AvatarGaugeView::Reflect(engine::FieldList& f) {
    f("canvasGroup", canvasGroup);
    f("rotateLight", rotateLight);
    f("glow", glow);
    f("previewDark", previewDark);
    f("previewLight", previewLight);
    f("gaugeRoot", gaugeRoot);
    f("gaugeMask", gaugeMask);
    f("gaugeText", gaugeText);
    f("rewardButton", rewardButton);
    f("noThanksButton", noThanksButton);
    f("backgroundButton", backgroundButton);
    f("mainLabel", mainLabel);
    f("continueLabel", continueLabel);
    f("rewardLoadingIcon", rewardLoadingIcon);
    f("previewDotLinesRoot", previewDotLinesRoot);
    f("previewDotLinePrefab", previewDotLinePrefab);
    f("noThanksButtonVisibleSeconds", noThanksButtonVisibleSeconds);
    f("fallbackPreviewSize", fallbackPreviewSize);
}

void AvatarGaugeView::PlaySe(int se) {
    if (Main* m = main.Get()) m->PlaySe(static_cast<SE>(se));
}

void AvatarGaugeView::ManualStart(Main& inMain, SkinPreviewCaptureService* captureService, const AvatarData& inAvatar,
                                  bool inIsUnlocked, float inInitialGaugeRatio, float inTargetGaugeRatio) {
    // 1.
    main = &inMain;
    avatar = inAvatar;
    isUnlocked = inIsUnlocked;
    initialGaugeRatio = inInitialGaugeRatio;
    targetGaugeRatio = inTargetGaugeRatio;
    auto bind = [](const engine::Ref<engine::Button>& b, auto handler) {
        if (engine::Button* button = b.Get()) {
            // Clearing first means a repeated ManualStart does not make one click run the handler
            // twice. It also drops listeners that others added to the button.
            button->OnClick().RemoveAllListeners();
            button->OnClick().AddListener(handler);
        }
    };
    bind(rewardButton, [this] { OnRewardButtonClicked(); });
    bind(noThanksButton, [this] { OnNoThanksButtonClicked(); });
    bind(backgroundButton, [this] { OnBackgroundButtonClicked(); });

    // 2.
    const engine::RectTransform* previewRect =
        previewDark ? previewDark->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Vec2 size = WholeSizeOf(previewRect, fallbackPreviewSize);
    // A size below one pixel in either direction skips the preview, and both images keep the
    // texture they had.
    if (size.x >= 1 && size.y >= 1) {
        previewTexture = std::make_shared<engine::RenderTexture>(static_cast<int>(size.x), static_cast<int>(size.y), 24);
        if (captureService)
            captureService->Capture(previewTexture, avatar, avatar.PreviewCaptureSettings().Offset(),
                                    avatar.PreviewCaptureSettings().OrthographicSize());
        if (engine::RawImage* i = previewDark.Get()) i->SetTexture(previewTexture);
        if (engine::RawImage* i = previewLight.Get()) i->SetTexture(previewTexture);
    }

    // 3. One segment per point.
    tickCount = 0;
    const std::int32_t n = avatar.UnlockRequiredPoint();
    engine::RectTransform* dotsRoot = previewDotLinesRoot.Get();
    engine::RectTransform* dotPrefab = previewDotLinePrefab.Get();
    // n segments need n - 1 dividers, so a requirement of 1 or less gets none. With h = 400 and n
    // = 4 the marks sit at y = -102, -202 and -302.
    if (dotsRoot && dotPrefab && n > 1) {
        const float h = dotsRoot->sizeDelta.y;
        for (std::int32_t i = 1; i <= n - 1; ++i) {
            engine::RectTransform* mark = engine::Instantiate(*dotPrefab, dotsRoot->GetTransform());
            if (!mark) continue;
            mark->GetGameObject()->SetActive(true);
            mark->anchoredPosition = {0, -(h / static_cast<float>(n)) * static_cast<float>(i) - 2};
            ++tickCount;
        }
    }

    // 4.
    isClosed = false;
    // Made transparent at once, because the fade first writes alpha in the next ManualUpdate and
    // the view could otherwise appear at full opacity before it.
    if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 0;
    StartFade(0, 1, false);

    // 5.
    SetGauge(initialGaugeRatio);
    StartGaugeAnimation(initialGaugeRatio, targetGaugeRatio, 1, isUnlocked);

    // 6.
    SetShown(rotateLight, false);
    SetShown(glow, true);

    // 7.
    SetShown(continueLabel, false);
    if (isUnlocked) {
        // None is not an offering state, so ManualUpdate shows neither the loading spinner nor the
        // decline button.
        rewardedAdState = RewardedAdStateType::None;
        SetShown(rewardButton, false);
        SetShown(noThanksButton, false);
        StartUnlockAnimation();
    } else {
        rewardedAdState = RewardedAdStateType::RequestReady;
        SetShown(rewardButton, true);
        ResetNoThanksCountdown();
    }
}

// Sets the mask height and the percentage together. Without gaugeRoot the full height counts as 0
// and the mask collapses. The percentage is cut, not rounded, so 2/3 reads 66% and 100% appears
// only on a full gauge.
void AvatarGaugeView::SetGauge(float ratio) {
    ratio = Clamp01(ratio);
    shownRatio = ratio;
    if (engine::RectTransform* mask = gaugeMask.Get()) {
        const float full = gaugeRoot ? gaugeRoot->sizeDelta.y : 0;
        mask->sizeDelta.y = ratio * full;
    }
    if (engine::Text* t = gaugeText.Get()) t->text = std::to_string(static_cast<int>(ratio * 100)) + "%";
}

// Replaces any gauge animation in progress. The values are a one-second wait, the fill, and a
// flash of 0.5 s; a flash length of 0 skips that stage.
void AvatarGaugeView::StartGaugeAnimation(float from, float to, float duration, bool flash) {
    gaugeAnimationState = GaugeAnimationState{1, 0, duration, from, to, 0, flash ? 0.5f : 0.0f};
}

void AvatarGaugeView::StartUnlockAnimation() { unlockAnimationState = UnlockAnimationState{0.1f, 0, 0.5f}; }

void AvatarGaugeView::StartFade(float from, float to, bool close) {
    fadeAnimationState = FadeAnimationState{0, 0.2f, from, to, close};
}

// Only rearms the delay; ManualUpdate counts it down, and only while an offer stands and nothing
// animates.
void AvatarGaugeView::ResetNoThanksCountdown() {
    SetShown(noThanksButton, false);
    noThanksButtonVisibleCountdown = noThanksButtonVisibleSeconds;
}

void AvatarGaugeView::ManualUpdate(float deltaTime) {
    // 1.
    if (Main* m = main.Get()) m->SkipPhysicsSimulate();
    // 2.
    if (engine::Button* b = rewardButton.Get())
        b->interactable = rewardedAdState == RewardedAdStateType::Ready && !IsAnimating();
    SetShown(rewardLoadingIcon, rewardedAdState == RewardedAdStateType::RequestReady);
    if (engine::Image* spinner = rewardLoadingIcon.Get())
        spinner->GetTransform()->SetLocalRotation(spinner->GetTransform()->LocalRotation() *
                                                  math::Euler(0, 0, -360 * deltaTime));
    // 3.
    const bool offering = rewardedAdState == RewardedAdStateType::RequestReady || rewardedAdState == RewardedAdStateType::Ready;
    // Once shown, the button stays until ResetNoThanksCountdown hides it. A delay of 0 or less
    // shows it on the first frame that passes this test.
    if (!IsAnimating() && offering && !IsShown(noThanksButton)) {
        if (noThanksButtonVisibleCountdown > 0) noThanksButtonVisibleCountdown -= deltaTime;
        if (noThanksButtonVisibleCountdown <= 0) SetShown(noThanksButton, true);
    }
    // 4.
    if (engine::Image* rays = rotateLight.Get())
        rays->GetTransform()->SetLocalRotation(rays->GetTransform()->LocalRotation() * math::Euler(0, 0, 45 * deltaTime));
    // 5. One animation per frame.
    if (fadeAnimationState) UpdateFade(deltaTime);
    else if (gaugeAnimationState) UpdateGauge(deltaTime);
    else if (unlockAnimationState) UpdateUnlock(deltaTime);
}

void AvatarGaugeView::UpdateFade(float deltaTime) {
    FadeAnimationState& a = *fadeAnimationState;
    a.ElapsedTime += deltaTime;
    // A zero duration jumps straight to the end value instead of dividing by zero.
    const float t = a.Duration > 0 ? Clamp01(a.ElapsedTime / a.Duration) : 1.0f;
    engine::CanvasGroup* g = canvasGroup.Get();
    if (g) g->alpha = a.FromAlpha + t * (a.ToAlpha - a.FromAlpha);
    if (a.ElapsedTime >= a.Duration) {
        if (g) g->alpha = a.ToAlpha;
        // Copied before the reset, because a refers to the object inside the optional that reset
        // destroys.
        const bool close = a.CloseRequest;
        fadeAnimationState.reset();
        if (close) isClosed = true;
    }
}

// Goes through wait, fill and flash, returning after each step, so a new stage starts on the next
// frame and time left over from the previous one is not carried across.
void AvatarGaugeView::UpdateGauge(float deltaTime) {
    GaugeAnimationState& a = *gaugeAnimationState;
    if (a.WaitCountdown > 0) {
        a.WaitCountdown -= deltaTime;
        // The short fill after a reward has no start sound.
        if (a.WaitCountdown <= 0 && a.Duration > 0.5f) PlaySe(static_cast<int>(SE::AvatarGaugeViewGaugeFillStart));
        return;
    }
    if (a.ElapsedTime < a.Duration) {
        a.ElapsedTime += deltaTime;
        const float t = Clamp01(a.ElapsedTime / a.Duration);
        // Fast start, slow finish: going from 0.25 to 0.75, half the time gives 0.75 of the way, a
        // ratio of 0.625.
        SetGauge(a.FromRatio + (1 - (1 - t) * (1 - t)) * (a.ToRatio - a.FromRatio));
        // Plays once, on the frame that completes the fill, and only if a flash follows, which
        // callers request for an unlocked or rewarded avatar.
        if (a.ElapsedTime >= a.Duration && a.FlashDuration > 0) PlaySe(static_cast<int>(SE::AvatarGaugeViewGaugeFillMax));
        return;
    }
    SetGauge(a.ToRatio);
    if (a.FlashElapsedTime < a.FlashDuration) {
        a.FlashElapsedTime += deltaTime;
        // The absolute value of one full sine period gives two pulses: over 0.5 s the image peaks
        // at 0.125 s and 0.375 s and is black at 0.25 s.
        const float v = std::fabs(std::sin(2 * std::numbers::pi_v<float> * Clamp01(a.FlashElapsedTime / a.FlashDuration)));
        if (engine::RawImage* light = previewLight.Get()) light->color = {v, v, v, 1};
        return;
    }
    // Also reached when there is no flash; it leaves the light preview exactly black before the
    // state is cleared.
    if (engine::RawImage* light = previewLight.Get()) light->color = {0, 0, 0, 1};
    gaugeAnimationState.reset();
}

void AvatarGaugeView::UpdateUnlock(float deltaTime) {
    UnlockAnimationState& a = *unlockAnimationState;
    if (a.WaitCountdown > 0) {
        a.WaitCountdown -= deltaTime;
        // Runs once, when the short wait ends, and clears the offer and gauge text out of the way
        // of the reveal.
        if (a.WaitCountdown <= 0) {
            SetShown(mainLabel, false);
            SetShown(rewardButton, false);
            SetShown(noThanksButton, false);
            SetShown(continueLabel, false);
            SetShown(gaugeText, false);
            // Shrunk to nothing before being shown, so the rays do not appear for a frame at their
            // previous scale.
            if (engine::Image* rays = rotateLight.Get()) rays->GetTransform()->SetLocalScale({0, 0, 0});
            SetShown(rotateLight, true);
            PlaySe(static_cast<int>(SE::AvatarGaugeViewGetAvatar));
        }
        return;
    }
    a.ElapsedTime += deltaTime;
    const float t = a.Duration > 0 ? Clamp01(a.ElapsedTime / a.Duration) : 1.0f;
    // One eased value drives both effects: at half the time h is 0.75, so the rays are at three
    // quarters of full size and the glow has an alpha of 0.25.
    const float h = 1 - (1 - t) * (1 - t);
    if (engine::Image* g = glow.Get()) g->color.a = 1 - h;
    if (engine::Image* rays = rotateLight.Get()) rays->GetTransform()->SetLocalScale({h, h, h});
    if (a.ElapsedTime >= a.Duration) {
        if (engine::Text* label = mainLabel.Get()) label->text = "New Character!";
        SetShown(mainLabel, true);
        SetShown(continueLabel, true);
        unlockAnimationState.reset();
        // After a reward this is what lets a background tap close the view; for an avatar unlocked
        // from the start it is already true.
        isUnlocked = true;
    }
}

void AvatarGaugeView::OnRewardedAdReady() { rewardedAdState = RewardedAdStateType::Ready; }

// Both animations are set together, but the gauge goes first in ManualUpdate. It resumes from
// where the opening fill ended, say 0.75, and reaches 1 almost at once after its one-second wait.
// Received is not an offering state, so the decline button stays hidden.
void AvatarGaugeView::OnRewardReceived() {
    rewardedAdState = RewardedAdStateType::Received;
    StartGaugeAnimation(targetGaugeRatio, 1, 0.01f, true);
    StartUnlockAnimation();
    ResetNoThanksCountdown();
}

// Returns to waiting for an ad: the spinner comes back until OnRewardedAdReady, and the decline
// button goes through its full delay again.
void AvatarGaugeView::OnRewardReceiveFailed() {
    rewardedAdState = RewardedAdStateType::RequestReady;
    ResetNoThanksCountdown();
}

void AvatarGaugeView::OnRewardButtonClicked() {
    if (IsAnimating() || isClosed) return;
    // Only Ready can move on, so a second tap finds RequestShow and changes nothing.
    if (rewardedAdState == RewardedAdStateType::Ready) rewardedAdState = RewardedAdStateType::RequestShow;
}

void AvatarGaugeView::OnNoThanksButtonClicked() {
    if (IsAnimating() || isClosed) return;
    // isClosed is set only when this fade ends. Until then IsAnimating turns away further taps,
    // and afterwards isClosed does.
    StartFade(1, 0, true);
    PlaySe(static_cast<int>(SE::AvatarGaugeViewClose));
}

void AvatarGaugeView::OnBackgroundButtonClicked() {
    // Requiring isUnlocked keeps a stray tap from dismissing the view while the offer is still
    // open.
    if (IsAnimating() || isClosed || !isUnlocked) return;
    StartFade(1, 0, true);
    PlaySe(static_cast<int>(SE::AvatarGaugeViewClose));
}

void AvatarGaugeView::ManualOnDestroy() {
    for (const auto* ref : {&previewDark, &previewLight})
        if (engine::RawImage* i = ref->Get()) {
            // Both images are hidden and let go of the texture before it is released below, so
            // neither is left drawing from it.
            i->GetGameObject()->SetActive(false);
            i->SetTexture(nullptr);
        }
    // Resetting the pointer makes a second call skip the release.
    if (previewTexture) {
        previewTexture->Release();
        previewTexture.reset();
    }
}

}  // namespace game
