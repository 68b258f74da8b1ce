#pragma once
// The free skin after a won ranking level: up to three skins the player does not own; the first
// tap highlights one, a tap on the highlighted one takes it and closes the window.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/progression/SkinTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {

class Main;
class SkinGetChanceView;
class Window;

/// One candidate.
class SkinGetChanceButton final : public engine::Component {
    ZB_COMPONENT(SkinGetChanceButton)
public:
    /// A picture per skin type.
    struct SpriteSettings {
        SkinData::Type skinType = SkinData::Type::Head;
        /// Sprite path.
        std::string iconSprite;

        /// The type.
        SkinData::Type SkinType() const { return skinType; }
        /// The picture.
        const std::string& IconSprite() const { return iconSprite; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("skinType", skinType);
            f("iconSprite", iconSprite);
        }
    };

    /// The tap target.
    engine::Ref<engine::Button> button;
    /// Picture of the skin's type.
    engine::Ref<engine::Image> icon;
    /// Name of the skin's type.
    engine::Ref<engine::Text> label;
    /// Highlight frame.
    engine::Ref<engine::Image> focus;
    /// Type-to-picture table.
    std::vector<SpriteSettings> spriteSettings;

    void Reflect(engine::FieldList& f) override;

    /// Keep view, position and skin; show the type's picture and name; bind the tap.
    void ManualStart(SkinGetChanceView& view, std::int32_t index, const SkinData& skinData);
    /// Show or hide the highlight.
    void SetFocus(bool focused);
    /// The tap: tells the view this button's position.
    void OnClicked();
    /// The picture of a type, or empty.
    std::string GetSprite(SkinData::Type type) const;
    /// "Head", "Body", "Arms" or "Legs"; empty (with an error) for another value.
    static std::string GetLabel(SkinData::Type type);

    /// Whether highlighted.
    bool Focused() const { return focused; }
    /// The candidate.
    const game::SkinData& SkinData() const { return skinData; }
    /// Position in the view.
    std::int32_t Index() const { return index; }

private:
    engine::Ref<SkinGetChanceView> view;
    std::int32_t index = 0;
    game::SkinData skinData;
    bool focused = false;
};

/// The chance window.
class SkinGetChanceView final : public engine::Component {
    ZB_COMPONENT(SkinGetChanceView)
public:
    /// The panel that opens and closes.
    engine::Ref<Window> window;
    /// Parent of the candidate buttons.
    engine::Ref<engine::Transform> buttonsRoot;
    /// One candidate (an inactive child of the view).
    engine::Ref<SkinGetChanceButton> buttonPrefab;

    void Reflect(engine::FieldList& f) override;

    /// Shuffle the skins, offer the first three, open.
    void ManualStart(Main& main, std::vector<game::SkinData> unownedSkins);
    /// Freeze play, animate, and close once a choice was made and the window is shut.
    void ManualUpdate(float deltaTime);
    /// A tap on the button at index.
    void OnButtonClicked(std::int32_t index);

    /// Set once the close animation after a choice has ended.
    bool Closed() const { return closed; }
    /// The chosen skin, or none.
    const std::optional<game::SkinData>& SelectedSkin() const { return selectedSkin; }
    /// The buttons made, in order.
    std::vector<SkinGetChanceButton*> Buttons() const;

private:
    engine::Ref<Main> main;
    std::vector<engine::Ref<SkinGetChanceButton>> buttons;
    std::optional<game::SkinData> selectedSkin;
    bool selected = false;
    bool closed = false;
};

}  // namespace game
