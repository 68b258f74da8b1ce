#pragma once
// What a pressable button runs on the components it lists, at the moment it becomes pressed.
namespace game {

/// An action a pressable button can run.
class IButtonAction {
public:
    virtual ~IButtonAction() = default;
    /// The button was pressed.
    virtual void OnButtonPressed() = 0;
};

}  // namespace game
