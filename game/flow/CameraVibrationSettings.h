#pragma once
// Camera shake of one kind of hit.
#include <algorithm>

namespace game {

/// Amplitude and duration of a camera shake, interpolated by the strength of the hit.
class CameraVibrationSettings {
public:
    /// Shake at all.
    bool Enable() const { return enable; }
    /// Amplitude at ratio 0.
    float SizeMin() const { return sizeMin; }
    /// Amplitude at ratio 1.
    float SizeMax() const { return sizeMax; }
    /// Duration in seconds at ratio 0.
    float TimeMin() const { return timeMin; }
    /// Duration in seconds at ratio 1.
    float TimeMax() const { return timeMax; }

    /// Amplitude for a hit of ratio r (clamped to 0..1).
    float SizeAt(float r) const { return sizeMin + (sizeMax - sizeMin) * Clamp01(r); }
    /// Duration in seconds for a hit of ratio r (clamped to 0..1).
    float TimeAt(float r) const { return timeMin + (timeMax - timeMin) * Clamp01(r); }

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("enable", enable);
        f("sizeMin", sizeMin);
        f("sizeMax", sizeMax);
        f("timeMin", timeMin);
        f("timeMax", timeMax);
    }

private:
    // A NaN ratio (a hit with no measurable speed) counts as the weakest hit.
    static float Clamp01(float r) { return r > 0.0f ? std::min(r, 1.0f) : 0.0f; }

    bool enable = false;
    float sizeMin = 0.0f;
    float sizeMax = 0.0f;
    float timeMin = 0.0f;
    float timeMax = 0.0f;
};

}  // namespace game
