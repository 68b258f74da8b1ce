#pragma once
// A game controller's rumble motors, the desktop's stand-in for a phone's vibrator.
namespace engine {

/// Rumble of the first game controller, through SDL. Without one (or without SDL's controller
/// support, as in the headless runner) there is no device and pulses do nothing.
class ControllerRumble {
public:
    /// Whether a controller with rumble is present. Looks for one on first use when a window runs.
    static bool HasDevice();
    /// Run both motors for the given milliseconds at strength 0..1; false when nothing rumbled.
    static bool Pulse(int milliseconds, float strength);
    /// Release the controller (shutdown).
    static void Close();
};

}  // namespace engine
