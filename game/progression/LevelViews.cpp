// The views a level shows: the top bar and the two challenger cut-ins.
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/flow/Main.h"
#include "game/level/Level.h"
#include "game/progression/BattleTopView.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/VersusDynamicView.h"
#include "game/progression/VersusView.h"

namespace game {

// --- Top view --------------------------------------------------------------------------------

void BattleTopView::Reflect(engine::FieldList& f) {
    f("skinViewButton", skinViewButton);
    f("newSkinBadge", newSkinBadge);
}

void BattleTopView::ManualStart(Main& inMain, Level& inLevel, bool existsNewSkin) {
    main = &inMain;
    level = &inLevel;
    if (engine::Button* b = skinViewButton.Get()) {
        // Clear earlier listeners first, or starting the same view again would make one click open
        // the collection twice.
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] {
            if (Main* m = main.Get()) m->OpenSkinView();
        });
    }
    if (engine::Image* badge = newSkinBadge.Get()) badge->GetGameObject()->SetActive(existsNewSkin);
}

// --- Cut-ins ---------------------------------------------------------------------------------

bool StartCutIn(engine::Animator* animator, Main& main) {
    // Without an animator there is neither motion nor sound, and the caller learns from the false
    // that nothing started.
    if (!animator) return false;
    // Speed 0 leaves the clip's time to StepCutIn. Evaluating here applies the opening pose now
    // instead of at the first step.
    animator->SetSpeed(0);
    animator->Play("Cutin", 0);
    animator->Evaluate();
    main.PlaySe(SE::ChallengerCutIn);
    return true;
}

// Moves the clip by hand: the speed is 1 only around Advance, so time passes only when a view's
// ManualUpdate asks for it. Returns true while the clip is unfinished: steps of 0.4 s on a
// one-second clip give true, true, false.
bool StepCutIn(engine::Animator* animator, float deltaTime) {
    if (!animator) return false;
    animator->SetSpeed(1);
    animator->Advance(deltaTime);
    animator->SetSpeed(0);
    return animator->NormalizedTime() < 1;
}

void VersusView::Reflect(engine::FieldList& f) {
    f("thumbnailImage", thumbnailImage);
    f("countryFlagImage", countryFlagImage);
    f("nameText", nameText);
    f("animator", animator);
    f("countryFlags", countryFlags);
}

void VersusView::ManualStart(Main& main, const std::shared_ptr<engine::Texture2D>& thumbnail,
                             const ChallengerProfile* profile) {
    // Without a thumbnail the image keeps the sprite it already has.
    if (engine::Image* image = thumbnailImage.Get())
        if (thumbnail) image->sprite = thumbnail->Path();
    if (engine::Image* flag = countryFlagImage.Get()) {
        if (profile && !profile->CountryFlag.empty()) {
            flag->sprite = profile->CountryFlag;
        } else if (!countryFlags.empty()) {
            // No flag in the profile, or no profile at all: a random one from this view's own pool
            // stands in.
            flag->sprite = countryFlags[engine::Random::Range(0, static_cast<int>(countryFlags.size()))];
        } else {
            // No flag to show: the image goes rather than showing a blank rectangle.
            flag->GetGameObject()->SetActive(false);
        }
    }
    if (engine::Text* label = nameText.Get()) {
        // A null profile and an empty name are treated alike: the label is hidden and its text
        // cleared.
        const bool named = profile && !profile->Name.empty();
        label->GetGameObject()->SetActive(named);
        label->text = named ? profile->Name : std::string();
    }
    // Raised only if a clip really started. ManualUpdate lowers it only through the animator, so
    // without one it would stay true.
    if (StartCutIn(animator.Get(), main)) isPlaying = true;
}

void VersusView::ManualUpdate(float deltaTime) {
    if (engine::Animator* a = animator.Get())
        if (!StepCutIn(a, deltaTime)) isPlaying = false;
}

void VersusDynamicView::Reflect(engine::FieldList& f) {
    f("thumbnailImage", thumbnailImage);
    f("countryFlagImage", countryFlagImage);
    f("animator", animator);
}

void VersusDynamicView::ManualStart(Main& main, std::shared_ptr<engine::RenderTexture> thumbnail,
                                    const ChallengerProfile* profile) {
    // The view keeps a share of the texture for as long as the image shows it; ManualOnDestroy
    // gives it up.
    thumbnailTexture = std::move(thumbnail);
    if (engine::RawImage* image = thumbnailImage.Get()) image->SetTexture(thumbnailTexture);
    if (engine::Image* flag = countryFlagImage.Get()) {
        // Unlike VersusView there is no pool to fall back on, so a missing flag simply hides the
        // image.
        const bool flagged = profile && !profile->CountryFlag.empty();
        flag->sprite = flagged ? profile->CountryFlag : std::string();
        flag->GetGameObject()->SetActive(flagged);
    }
    if (StartCutIn(animator.Get(), main)) isPlaying = true;
}

void VersusDynamicView::ManualUpdate(float deltaTime) {
    if (engine::Animator* a = animator.Get())
        if (!StepCutIn(a, deltaTime)) isPlaying = false;
}

void VersusDynamicView::ManualOnDestroy() {
    // Detach the image before releasing, so that it does not go on using a released texture.
    // Release acts on the shared object itself, so any other holder is affected too. The reset
    // makes a second call skip the release.
    if (engine::RawImage* image = thumbnailImage.Get()) image->SetTexture(nullptr);
    if (thumbnailTexture) {
        thumbnailTexture->Release();
        thumbnailTexture.reset();
    }
}

}  // namespace game
