/*
 * Runs a button that reads its price from the film icon itself: a hidden or absent icon means
 * free. ManualStart has to come before the first ManualUpdate, because it stores the colours that
 * ManualUpdate restores. ManualUpdate works out loading_ each frame, and Fire relies on that value
 * to refuse presses. Pointer-down or click leads to Fire, as useClick decides.
 */
#include "services/framework/RewardButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "services/sound/SoundManager.h"

namespace Quarn::Vimmo {

void RewardButton::Reflect(engine::FieldList& f) {
    f("soundName", soundName);
    f("inactiveColorTint", inactiveColorTint);
    f("baseImage", baseImage);
    f("movieIcon", movieIcon);
    f("loadingIcon", loadingIcon);
    f("text", text);
    f("useInactiveColorWhenLocked", useInactiveColorWhenLocked);
    f("useClick", useClick);
}

void RewardButton::ManualStart(std::function<void(int)> onFire, bool free, const std::string& textOverride, int id,
                               SoundManager* soundManager) {
    onFire_ = std::move(onFire);
    Id = id;
    soundManager_ = soundManager;
    Pressed = false;
    if (free) ToFree();
    if (!textOverride.empty())
        if (engine::Text* t = text.Get()) t->text = textOverride;
    // The images must have their normal colours here; after a greyed frame the tint would be
    // remembered as the original.
    if (engine::Image* icon = movieIcon.Get()) originalMovieIconColor_ = icon->color;
    if (engine::Image* face = baseImage.Get()) originalBaseColor_ = face->color;
}

void RewardButton::EnableClick(std::function<void(engine::PointerEventData&)> onBeginDrag,
                               std::function<void(engine::PointerEventData&)> onEndDrag) {
    useClick = true;
    onBeginDrag_ = std::move(onBeginDrag);
    onEndDrag_ = std::move(onEndDrag);
}

void RewardButton::ToFree() {
    if (engine::Image* icon = movieIcon.Get()) icon->GetGameObject()->SetActive(false);
}

bool RewardButton::Free() const {
    const engine::Image* icon = movieIcon.Get();
    // The icon's own switch is read, so hiding a parent does not make the offer free.
    return !icon || !icon->GetGameObject()->ActiveSelf();
}

void RewardButton::ManualUpdate(bool rewardedReady, float deltaTime) {
    loading_ = !Free() && !rewardedReady;
    engine::Image* face = baseImage.Get();
    engine::Image* icon = movieIcon.Get();
    engine::Image* spinner = loadingIcon.Get();
    if (!loading_ && !Pressed) {
        if (face) face->color = originalBaseColor_;
        if (icon) icon->color = originalMovieIconColor_;
        if (spinner) spinner->GetGameObject()->SetActive(false);
    } else {
        if (face) face->color = inactiveColorTint;
        if (icon) icon->color = inactiveColorTint;
        if (spinner) {
            // A pressed button is greyed too, but only a waiting one shows the loading icon.
            spinner->GetGameObject()->SetActive(!Pressed);
            // One turn a second about the facing axis; clockwise as a clock's hand.
            if (!Pressed) {
                engine::Transform* t = spinner->GetTransform();
                // A frame of 0.25 seconds turns it by -90 degrees.
                t->SetLocalRotation(t->LocalRotation() * engine::math::AngleAxis(-deltaTime * 360.0f, {0, 0, 1}));
            }
        }
    }
    // Comes last to override the colour restored above. It changes only the look: Fire still
    // accepts a press.
    if (useInactiveColorWhenLocked && !Free() && face) face->color = inactiveColorTint;
}

void RewardButton::Fire() {
    if (Pressed || loading_ || !GetGameObject()->ActiveInHierarchy()) return;
    if (!soundName.empty() && soundManager_) soundManager_->PlaySe(soundName, 0, false, true, 1, 0);
    if (onFire_) onFire_(Id);
}

void RewardButton::OnPointerDown(engine::PointerEventData&) {
    if (!useClick) Fire();
}

void RewardButton::OnPointerClick(engine::PointerEventData& e) {
    // Both drag marks are checked, so that letting go after scrolling a list does not count as a
    // press.
    if (useClick && !dragging_ && !e.dragging) Fire();
}

void RewardButton::OnBeginDrag(engine::PointerEventData& e) {
    dragging_ = true;
    if (onBeginDrag_) onBeginDrag_(e);
}

void RewardButton::OnEndDrag(engine::PointerEventData& e) {
    dragging_ = false;
    if (onEndDrag_) onEndDrag_(e);
}

}  // namespace Quarn::Vimmo
