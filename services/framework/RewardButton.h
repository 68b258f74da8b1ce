#pragma once
// The button of an offer paid for by watching an ad: a film icon while it costs an ad, greyed
// with a turning loading icon while no rewarded ad is ready, a press sound, and the press
// reported with its id. Its owner drives it every frame with the ad service's readiness.
#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <functional>
#include <string>

namespace Quarn::Vimmo {

class SoundManager;

/// The rewarded-ad button.
class RewardButton final : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerClickHandler,
                           public engine::IBeginDragHandler,
                           public engine::IEndDragHandler {
    ZB_COMPONENT(RewardButton)
public:
    /// Clip played on a press ("" for none).
    std::string soundName;
    /// Tint of the greyed button.
    engine::Vec4 inactiveColorTint{0.5f, 0.5f, 0.5f, 1};
    /// The button's face, the film icon, the loading icon, the label.
    engine::Ref<engine::Image> baseImage, movieIcon, loadingIcon;
    engine::Ref<engine::Text> text;
    /// Grey the face while the film icon shows.
    bool useInactiveColorWhenLocked = false;
    /// Fire on a completed click instead of on pointer-down.
    bool useClick = false;

    /// Set by the owner while its offer runs; cleared by Reset and ManualStart.
    bool Pressed = false;
    /// The id reported with a press.
    int Id = 0;

    void Reflect(engine::FieldList& f) override;

    /// Keep the call-back, id and sound manager; free hides the film icon; a non-empty text
    /// replaces the label; remembers the colours it restores.
    void ManualStart(std::function<void(int)> onFire, bool free, const std::string& textOverride, int id,
                     SoundManager* soundManager);
    /// Fire on clicks, and pass drags on (buttons in scrolling lists).
    void EnableClick(std::function<void(engine::PointerEventData&)> onBeginDrag,
                     std::function<void(engine::PointerEventData&)> onEndDrag);
    /// Once per frame with the ad readiness.
    void ManualUpdate(bool rewardedReady, float deltaTime);
    /// Hide the film icon: the offer costs no ad.
    void ToFree();
    /// Clear Pressed.
    void Reset() { Pressed = false; }
    /// Whether the offer costs no ad.
    bool Free() const;
    /// Whether it waits for an ad.
    bool Loading() const { return loading_; }
    /// Fire as a press would: nothing while pressed, loading or inactive.
    void Fire();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    std::function<void(int)> onFire_;
    std::function<void(engine::PointerEventData&)> onBeginDrag_, onEndDrag_;
    SoundManager* soundManager_ = nullptr;
    bool loading_ = false;
    bool dragging_ = false;
    engine::Vec4 originalMovieIconColor_{1, 1, 1, 1}, originalBaseColor_{1, 1, 1, 1};
};

}  // namespace Quarn::Vimmo
