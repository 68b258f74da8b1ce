#pragma once
// The level-complete banner on the main canvas: the label springs in past its size and settles,
// while an optional backdrop fades in. It animates itself once per rendered frame.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace game {

/// The component that draws the level-complete banner.
class LevelComplete final : public engine::Component {
    ZB_COMPONENT(LevelComplete)
public:
    /// The banner text element.
    engine::Ref<engine::Text> label;
    /// A backdrop behind the label, faded in; may be absent.
    engine::Ref<engine::Graphic> backdrop;
    /// The text shown.
    std::string text = "LEVEL CLEAR!";
    /// Decay of the spring, per second.
    float damping = 7.0f;
    /// Angular frequency of the spring, radians per second.
    float frequency = 14.0f;
    /// Rate of the backdrop's fade-in, per second.
    float fadeSpeed = 6.0f;
    /// Opacity the backdrop fades to.
    float backdropAlpha = 0.6f;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void Start() override { Hide(); }
    void Update() override;

    /// Spring in from scale 0.
    void Show();
    /// Hide label and backdrop.
    void Hide();
    /// Whether the banner shows.
    bool Visible() const { return visible; }
    /// Label scale now: 1 - e^(-damping t) cos(frequency t), 0 at the show, overshooting once.
    float Scale() const;
    /// Advance the animation by deltaTime seconds and put it on the elements.
    void Advance(float deltaTime);

private:
    void Apply();
    bool visible = false;
    float time = 0;
};

}  // namespace game
