#pragma once
// The top bar of a level: the skin button that opens the skin collection, with a badge while new
// items wait to be looked at. The first touch of play removes it (the level does).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class Level;
class Main;

/// The top view.
class BattleTopView final : public engine::Component {
    ZB_COMPONENT(BattleTopView)
public:
    /// Opens the skin collection view.
    engine::Ref<engine::Button> skinViewButton;
    /// The new-item badge.
    engine::Ref<engine::Image> newSkinBadge;

    void Reflect(engine::FieldList& f) override;
    /// Bind the button to the driver and show the badge exactly when existsNewSkin.
    void ManualStart(Main& main, Level& level, bool existsNewSkin);

private:
    engine::Ref<Main> main;
    engine::Ref<Level> level;
};

}  // namespace game
