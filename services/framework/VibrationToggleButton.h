#pragma once
// The settings screen's vibration switch.
#include <string>

namespace Quarn::Vimmo {

/// The settings screen's vibration switch. It shows the state and notes the click; the owner
/// reads Clicked and IsOn, stores the setting and calls ResetClicked.
class VibrationToggleButton {
public:
    /// Hidden when not supported; else shows isOn.
    void ManualStart(bool supported, bool isOn);
    /// A click: set Clicked, invert IsOn.
    void OnClick();
    /// Clear Clicked.
    void ResetClicked() { clicked_ = false; }
    /// Whether a click came since the last ResetClicked.
    bool Clicked() const { return clicked_; }
    /// The state shown.
    bool IsOn() const { return isOn_; }
    /// Whether the button shows.
    bool Visible() const { return visible_; }
    /// The sprite shown: onSprite or offSprite.
    const std::string& Sprite() const { return isOn_ ? onSprite : offSprite; }
    /// Sprites of the two states.
    std::string onSprite = "Quarn/Sprites/VibrationOn", offSprite = "Quarn/Sprites/VibrationOff";

private:
    bool clicked_ = false;
    bool isOn_ = false;
    bool visible_ = false;
};

}  // namespace Quarn::Vimmo
