/*
 * Turns weak, strong and default vibration requests into device pulses. Each request goes through
 * Fire, which applies one shared minimum spacing, skips a null device and reports exceptions
 * instead of passing them on.
 */
#include "services/framework/Vibrator.h"

#include "engine/core/Log.h"
#include "engine/platform/ControllerRumble.h"

namespace Quarn::Vimmo {
namespace {
class RumbleDevice : public IVibrationDevice {
public:
    bool Present() const override { return engine::ControllerRumble::HasDevice(); }
    void Pulse(int ms) override { engine::ControllerRumble::Pulse(ms, 1.0f); }
    void DefaultPulse() override { engine::ControllerRumble::Pulse(400, 1.0f); }
};
}  // namespace

Vibrator& Vibrator::Instance() {
    static Vibrator instance(std::make_unique<RumbleDevice>());
    return instance;
}

Vibrator::Vibrator(std::unique_ptr<IVibrationDevice> device, Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
    SetDevice(std::move(device));
}

void Vibrator::SetDevice(std::unique_ptr<IVibrationDevice> device) {
    device_ = std::move(device);
    Enabled = device_ && device_->Present();
}

void Vibrator::Fire(const std::function<void(IVibrationDevice&)>& pulse) {
    const auto now = clock_();
    // The first request always passes. After it, one 0.1 s later is dropped, not queued, and one
    // 0.125 s later passes.
    if (fired_once_ && std::chrono::duration<double>(now - lastFireTime_).count() < minInterval) return;
    // The time slot is taken before the device is tried, so a missing or throwing device still
    // holds back requests for 0.125 s.
    fired_once_ = true;
    lastFireTime_ = now;
    if (!device_) return;
    try {
        pulse(*device_);
        ++fired_;
    } catch (const std::exception& e) {
        engine::Log::ErrorF("Vibrator: {}", e.what());
        if (OnError) OnError(e);
    }
}

void Vibrator::VibrateWeak() {
    Fire([this](IVibrationDevice& d) { d.Pulse(AndroidWeakDuration); });
}

void Vibrator::VibrateStrong() {
    Fire([this](IVibrationDevice& d) { d.Pulse(AndroidStrongDuration); });
}

void Vibrator::VibrateDefault() {
    Fire([](IVibrationDevice& d) { d.DefaultPulse(); });
}

void Vibrator::VibrateUnityApi() {
    // Returning before Fire matters: a request refused here does not use up the spacing for the
    // next one.
    if (!Enabled) return;
    Fire([](IVibrationDevice& d) { d.DefaultPulse(); });
}

}  // namespace Quarn::Vimmo
