#pragma once
// The open and close animation of a window-like view: its panel scales vertically from collapsed
// to full and back, with an ease-out.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <optional>

namespace engine {
class RectTransform;
}

namespace game {

/// A window's scale animation, on the window's root panel.
class Window final : public engine::Component {
    ZB_COMPONENT(Window)
public:
    /// A running scale animation.
    struct AnimationState {
        engine::Vec3 StartScale{1, 0, 1};
        engine::Vec3 TargetScale{1, 1, 1};
        float ElapsedTime = 0;
        float Duration = 0;
    };

    /// Take the own panel and collapse it.
    void ManualStart();
    /// Animate from collapsed to full over duration seconds.
    void Open(float duration);
    /// Animate from full to collapsed over duration seconds.
    void Close(float duration);
    /// Advance the animation.
    void ManualUpdate(float deltaTime);
    /// Whether an animation runs.
    bool IsAnimating() const { return animationState.has_value(); }
    /// The panel's scale now.
    engine::Vec3 Scale() const;

private:
    void Start(const engine::Vec3& from, const engine::Vec3& to, float duration);
    engine::Ref<engine::RectTransform> root;
    std::optional<AnimationState> animationState;
};

}  // namespace game
