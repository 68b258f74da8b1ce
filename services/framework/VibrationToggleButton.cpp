/*
 * A click counts only while the switch is visible; it flips the state and leaves Clicked set.
 */
#include "services/framework/VibrationToggleButton.h"

namespace Quarn::Vimmo {

void VibrationToggleButton::ManualStart(bool supported, bool isOn) {
    visible_ = supported;
    if (!supported) return;
    isOn_ = isOn;
}

void VibrationToggleButton::OnClick() {
    if (!visible_) return;
    clicked_ = true;
    isOn_ = !isOn_;
}

}  // namespace Quarn::Vimmo
