// The skin-get chance window with its candidate buttons, and the skin-get view.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/Main.h"
#include "game/flow/Utilities.h"
#include "game/progression/SkinGetChanceView.h"
#include "game/progression/SkinGetView.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/ViewParts.h"
#include "game/progression/Window.h"
#include "game/ragdoll/SkinMaterials.h"
#include "engine/resources/Material.h"

#include <algorithm>

namespace game {

// --- Candidate button ------------------------------------------------------------------------

void SkinGetChanceButton::Reflect(engine::FieldList& f) {
    f("button", button);
    f("icon", icon);
    f("label", label);
    f("focus", focus);
    f("spriteSettings", spriteSettings);
}

// The template is cloned once per candidate, so this fills in what differs between clones.
// Highlight, picture, label and tap target are each optional: a missing one is skipped and the
// rest still gets set up.
void SkinGetChanceButton::ManualStart(SkinGetChanceView& inView, std::int32_t inIndex, const game::SkinData& inSkin) {
    view = &inView;
    index = inIndex;
    skinData = inSkin;
    SetFocus(false);
    if (engine::Image* i = icon.Get()) {
        i->sprite = GetSprite(inSkin.SkinType());
        // Without a picture of the type, the skin's own colour stands in.
        if (i->sprite.empty()) {
            std::shared_ptr<engine::Material> material, dead;
            LoadMaterials(inSkin, material, dead);
            if (material) i->color = material->GetColor();
        }
    }
    if (engine::Text* t = label.Get()) t->text = GetLabel(inSkin.SkinType());
    if (engine::Button* b = button.Get()) {
        // Clearing first keeps a single listener, so starting the same button again does not
        // report one tap twice.
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] { OnClicked(); });
    }
}

// The flag is kept apart from the frame image, so the two-tap choice still works when no frame is
// assigned.
void SkinGetChanceButton::SetFocus(bool inFocused) {
    SetShown(focus, inFocused);
    focused = inFocused;
}

void SkinGetChanceButton::OnClicked() {
    if (SkinGetChanceView* v = view.Get()) v->OnButtonClicked(index);
}

// The first entry of a type wins. An empty result makes ManualStart tint the icon with the skin
// material's colour instead.
std::string SkinGetChanceButton::GetSprite(SkinData::Type type) const {
    for (const SpriteSettings& s : spriteSettings)
        if (s.SkinType() == type) return s.IconSprite();
    return {};
}

std::string SkinGetChanceButton::GetLabel(SkinData::Type type) {
    switch (type) {
        case SkinData::Type::Head: return "Head";
        case SkinData::Type::Body: return "Body";
        case SkinData::Type::Arms: return "Arms";
        case SkinData::Type::Legs: return "Legs";
    }
    engine::Log::ErrorF("知らないスキンの種類: {}", static_cast<std::int32_t>(type));
    return {};
}

// --- Chance window ---------------------------------------------------------------------------

void SkinGetChanceView::Reflect(engine::FieldList& f) {
    f("window", window);
    f("buttonsRoot", buttonsRoot);
    f("buttonPrefab", buttonPrefab);
}

// Destroyed buttons are left out, so a place in this list can differ from the button's own
// Index().
std::vector<SkinGetChanceButton*> SkinGetChanceView::Buttons() const {
    std::vector<SkinGetChanceButton*> out;
    for (const auto& b : buttons)
        if (SkinGetChanceButton* p = b.Get()) out.push_back(p);
    return out;
}

// The list arrives by value, so the shuffle reorders only this copy and the caller's order stays
// as it was.
void SkinGetChanceView::ManualStart(Main& inMain, std::vector<game::SkinData> unownedSkins) {
    main = &inMain;
    Utilities::Shuffle(unownedSkins);
    // Fewer than three skins give fewer buttons: two skins give two, an empty list gives none.
    const int count = std::min<int>(3, static_cast<int>(unownedSkins.size()));
    SkinGetChanceButton* prefab = buttonPrefab.Get();
    engine::Transform* parent = buttonsRoot.Get();
    // The offset counts steps of width plus 30 from the middle. With a width of 200, three buttons
    // shift by -230, 0 and 230, and two by -115 and 115. Without a template no button is made.
    for (int i = 0; i < count && prefab; ++i) {
        SkinGetChanceButton* b = engine::Instantiate(*prefab, parent ? parent : GetTransform());
        if (!b) continue;
        b->GetGameObject()->SetActive(true);
        // Side by side, centred: the template is authored for the middle place.
        if (auto* rt = b->GetGameObject()->GetComponent<engine::RectTransform>())
            rt->anchoredPosition.x += (static_cast<float>(i) - (static_cast<float>(count) - 1) * 0.5f) * (rt->sizeDelta.x + 30);
        // The loop position becomes the button's index. Taps are matched against that index and
        // not against the place in the vector, so a clone that failed to appear does not shift the
        // others.
        b->ManualStart(*this, i, unownedSkins[static_cast<size_t>(i)]);
        buttons.emplace_back(b);
    }
    if (Window* w = window.Get()) {
        w->ManualStart();
        w->Open(0.2f);
    }
}

void SkinGetChanceView::ManualUpdate(float deltaTime) {
    // Asked for again on every update, so play stays frozen for as long as this view is being
    // updated.
    if (Main* m = main.Get()) m->SkipPhysicsSimulate();
    Window* w = window.Get();
    if (w) w->ManualUpdate(deltaTime);
    // Checked after the window has been updated, so the view reports closed in the same frame the
    // close animation ends. Without a window it closes on the first update after the choice.
    if (selected && !(w && w->IsAnimating())) closed = true;
}

void SkinGetChanceView::OnButtonClicked(std::int32_t index) {
    // Once a skin is chosen, taps during the close animation can neither change it nor close the
    // window again.
    if (selected) return;
    bool chose = false;
    for (const auto& ref : buttons) {
        SkinGetChanceButton* b = ref.Get();
        if (!b) continue;
        // The highlight is read before SetFocus below changes it; the other way round, the first
        // tap would already choose. Tapping 1, then 2, then 2 again highlights 1, moves the
        // highlight to 2, and takes skin 2.
        if (b->Index() == index && b->Focused()) {
            selected = chose = true;
            selectedSkin = b->SkinData();
            if (Window* w = window.Get()) w->Close(0.2f);
        }
        b->SetFocus(b->Index() == index);
    }
    // Played after the loop, so one tap makes one sound however many buttons there are.
    if (Main* m = main.Get()) m->PlaySe(chose ? SE::SkinGetChanceViewConfirm : SE::SkinGetChanceViewChangeSelect);
}

// --- Skin-get view ---------------------------------------------------------------------------

void SkinGetView::Reflect(engine::FieldList& f) {
    f("background", background);
    f("canvasGroup", canvasGroup);
    f("rotateLight", rotateLight);
    f("icon", icon);
    f("settings", settings);
    f("fallbackIconSize", fallbackIconSize);
}

// The search runs to the end so that a later entry overrides an earlier one. The pointer refers
// into settings and is valid only while that vector is unchanged.
const SkinGetView::Settings* SkinGetView::FramingOf(SkinData::Type type) const {
    const Settings* found = nullptr;
    for (const Settings& s : settings)
        if (s.SkinType() == type) found = &s;
    return found;
}

void SkinGetView::ManualStart(Main& inMain, SkinPreviewCaptureService* captureService, const SkinData& skin) {
    main = &inMain;
    if (engine::Button* b = background.Get()) {
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] { OnBackgroundClicked(); });
    }
    visibleAnimationState = VisibleAnimationState{0, 1, 0.2f, 0, false};
    // Set at once, because ManualUpdate first writes the alpha on the next update and the view
    // would otherwise show at its authored alpha until then.
    if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 0;
    const Settings* framing = FramingOf(skin.SkinType());
    if (framing && framing->ManPrefab()) {
        const engine::RectTransform* rect = icon ? icon->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
        const engine::Vec2 size = WholeSizeOf(rect, fallbackIconSize);
        // The size is cut to whole pixels and kept at 1 or more: 300.7 becomes 300, and 0.4
        // becomes 1 instead of 0.
        renderTexture = std::make_shared<engine::RenderTexture>(std::max(1, static_cast<int>(size.x)),
                                                                std::max(1, static_cast<int>(size.y)), 24);
        // A local list is enough, since the capture has finished with the skins when the call
        // returns.
        const std::vector<SkinData> worn{skin};
        if (captureService)
            captureService->Capture(renderTexture, *framing->ManPrefab(), &worn, framing->CameraOffset(),
                                    framing->CameraOrthographicSize());
        if (engine::RawImage* i = icon.Get()) i->SetTexture(renderTexture);
        SetShown(icon, true);
    } else {
        // With no framing or no character for this type, only the picture is hidden; the view
        // still fades in and can be closed.
        SetShown(icon, false);
    }
    inMain.PlaySe(SE::SkinGetViewOpen);
}

void SkinGetView::ManualUpdate(float deltaTime) {
    if (Main* m = main.Get()) m->SkipPhysicsSimulate();
    // Stands before the early return below, so the light also turns between the fades. At 45
    // degrees a second a full turn takes 8 seconds.
    if (engine::Image* light = rotateLight.Get())
        light->GetTransform()->SetLocalRotation(light->GetTransform()->LocalRotation() *
                                                engine::math::Euler(0, 0, 45 * deltaTime));
    if (!visibleAnimationState) return;
    VisibleAnimationState& a = *visibleAnimationState;
    a.ElapsedTime += deltaTime;
    // A duration of zero counts as finished, which avoids dividing by it. After 0.05 of 0.2
    // seconds t is 0.25, so a fade-in has alpha 0.25 and a fade-out 0.75.
    const float t = a.Duration > 0 ? std::clamp(a.ElapsedTime / a.Duration, 0.0f, 1.0f) : 1.0f;
    engine::CanvasGroup* g = canvasGroup.Get();
    if (g) g->alpha = a.FromAlpha + (a.ToAlpha - a.FromAlpha) * t;
    if (a.ElapsedTime >= a.Duration) {
        if (g) g->alpha = a.ToAlpha;
        if (a.CloseRequest) closed = true;
        // Must come last, since a refers to the value inside the optional. The empty state is also
        // what lets OnBackgroundClicked accept a tap.
        visibleAnimationState.reset();
    }
}

void SkinGetView::OnBackgroundClicked() {
    // A running fade blocks taps, so the fade-in plays out and the fade-out cannot restart. The
    // closed flag covers the time after the fade-out, when no fade is running any more.
    if (closed || visibleAnimationState) return;
    visibleAnimationState = VisibleAnimationState{1, 0, 0.2f, 0, true};
    if (Main* m = main.Get()) m->PlaySe(SE::SkinGetViewClose);
}

void SkinGetView::ManualOnDestroy() {
    // The icon lets go of the texture before it is released, so it is not left showing a released
    // one. After the reset, a second call finds nothing to release.
    if (engine::RawImage* i = icon.Get()) i->SetTexture(nullptr);
    if (renderTexture) {
        renderTexture->Release();
        renderTexture.reset();
    }
}

}  // namespace game
