#pragma once
// A pressable button: tints its graphic while pressed or disabled and calls its click listeners.
#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"

#include <functional>
#include <vector>

namespace engine {

/// Listeners of one UI event; they can be replaced as a whole.
class UiEvent {
public:
    using Listener = std::function<void()>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    /// Call every listener in the order added (a copy, so listeners may change the list).
    void Invoke() const {
        auto copy = listeners_;
        for (auto& l : copy) l();
    }
    size_t ListenerCount() const { return listeners_.size(); }

private:
    std::vector<Listener> listeners_;
};

/// A button.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
    ZB_COMPONENT(Button)
public:
    bool interactable = true;
    /// Tint of the object's graphic in each state.
    Vec4 normalColor{1, 1, 1, 1};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void Reflect(FieldList& f) override;

    /// Called on a click (press and release over the button).
    UiEvent& OnClick() { return onClick_; }
    /// Called when a press starts on the button.
    UiEvent& OnPress() { return onPress_; }
    /// True between press and release.
    bool IsPressed() const { return pressed_; }
    /// Interactable, and every canvas group above allows interaction.
    bool IsInteractable() const;
    /// The tint for the current state.
    Vec4 StateTint() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

private:
    UiEvent onClick_, onPress_;
    bool pressed_ = false;
};

}  // namespace engine
