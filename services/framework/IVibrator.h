#pragma once
// Haptic pulses as the game asks for them.
namespace Quarn::Vimmo {

/// The hub's vibration interface.
class IVibrator {
public:
    virtual ~IVibrator() = default;
    /// Whether the device can vibrate.
    virtual bool HasVibrator() const = 0;
    /// The stored switch.
    virtual bool VibrationEnabled() const = 0;
    /// Store the switch and save.
    virtual void SetEnableVibration(bool enabled) = 0;
    /// A short pulse, when the switch is on.
    virtual void VibrateWeak() = 0;
    /// A long pulse, when the switch is on.
    virtual void VibrateStrong() = 0;
};

}  // namespace Quarn::Vimmo
