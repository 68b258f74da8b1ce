#pragma once
// The level-failed banner on the main canvas: the label pops in with a text drawn from the
// authored messages. It animates itself once per rendered frame.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "game/flow/LevelFailed.h"

namespace game {

/// The component that draws the level-failed banner.
class LevelFailedBanner final : public engine::Component {
    ZB_COMPONENT(LevelFailedBanner)
public:
    /// The banner text.
    engine::Ref<engine::Text> label;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void Start() override { Hide(); }
    void Update() override;

    /// Pop in with a new text.
    void Show();
    /// Hide the label.
    void Hide();
    /// The banner's state.
    const LevelFailed& Banner() const { return banner; }
    /// Advance the pop-in by deltaTime seconds and put it on the label.
    void Advance(float deltaTime);

private:
    void Apply();
    LevelFailed banner;
};

}  // namespace game
