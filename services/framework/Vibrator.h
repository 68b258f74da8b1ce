#pragma once
// The process-wide vibrator: weak and strong pulses no closer than 0.125 s apart, through the
// platform's vibration device (on a desktop a game controller's rumble, when one is present).
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quarn::Vimmo {

/// A device that vibrates.
class IVibrationDevice {
public:
    virtual ~IVibrationDevice() = default;
    /// Whether it is present.
    virtual bool Present() const = 0;
    /// A pulse of the given milliseconds; may throw.
    virtual void Pulse(int milliseconds) = 0;
    /// The platform's default pulse; may throw.
    virtual void DefaultPulse() = 0;
};

/// The vibrator; main thread only.
class Vibrator {
public:
    /// The clock pulses are spaced by.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// Shortest time between two pulses, seconds.
    static constexpr double minInterval = 0.125;

    /// The one vibrator, over a controller's rumble, made on first use.
    static Vibrator& Instance();

    /// A vibrator over device (null: none), with the steady clock unless given one.
    explicit Vibrator(std::unique_ptr<IVibrationDevice> device, Clock clock = {});

    /// Whether the device has a vibrator (taken at creation).
    bool Enabled = false;
    /// Weak pulse length, milliseconds.
    int AndroidWeakDuration = 16;
    /// Strong pulse length, milliseconds.
    int AndroidStrongDuration = 125;
    /// Not used on this platform.
    bool IosOldVibratorReplacementEnabled = false;
    /// Not used on this platform.
    bool IosHasOldVibrator = false;
    /// Told of a device error (optional).
    std::function<void(const std::exception&)> OnError;

    /// A weak pulse.
    void VibrateWeak();
    /// A strong pulse.
    void VibrateStrong();
    /// The platform's default pulse.
    void VibrateDefault();
    /// The engine's own short pulse, when the system reports vibration support.
    void VibrateUnityApi();
    /// Pulses fired so far (tests).
    int FiredCount() const { return fired_; }
    /// Replace the device (tests); keeps Enabled in step.
    void SetDevice(std::unique_ptr<IVibrationDevice> device);

private:
    void Fire(const std::function<void(IVibrationDevice&)>& pulse);
    std::unique_ptr<IVibrationDevice> device_;
    Clock clock_;
    bool fired_once_ = false;
    std::chrono::steady_clock::time_point lastFireTime_{};
    int fired_ = 0;
};

}  // namespace Quarn::Vimmo
