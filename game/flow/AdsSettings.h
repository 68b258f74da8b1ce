#pragma once
// Interstitial pacing of the level sequence.
#include <cstdint>

namespace game {

/// When the driver may try an interstitial advertisement after a level ends.
class AdsSettings {
public:
    /// No interstitial while the stored level index (after the level end) is below this.
    std::int32_t IntrSkipLevels() const { return intrSkipLevels; }
    /// Interval in seconds passed after a cleared, forced-on or moved-on level.
    float IntrIntervalCleared() const { return intrIntervalCleared; }
    /// Interval in seconds passed after a failure that retries the level.
    float IntrIntervalFailed() const { return intrIntervalFailed; }

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("intrSkipLevels", intrSkipLevels);
        f("intrIntervalCleared", intrIntervalCleared);
        f("intrIntervalFailed", intrIntervalFailed);
    }

private:
    std::int32_t intrSkipLevels = 3;
    float intrIntervalCleared = 60.0f;
    float intrIntervalFailed = 120.0f;
};

}  // namespace game
