#pragma once
// The blinking countdown that both kinds of bomb run: toggle the look every 1 / frequency seconds
// of game time until delay seconds have been counted, then explode.
#include "engine/core/Routine.h"

#include <functional>
#include <string>

namespace game {

/// What one countdown needs from its bomb.
struct BombCountdown {
    /// Length of the countdown, seconds.
    float delay = 0;
    /// Toggles per second; 0 or less (or not finite) counts down without blinking.
    float frequency = 0;
    /// Shows or hides the bomb.
    std::function<void(bool)> setVisible;
    /// Ends the countdown.
    std::function<void()> explode;
    /// Name for the log line of a bad frequency.
    std::string who;
    /// Set once the bad frequency was logged (the bomb's own flag, so it logs once).
    bool* warned = nullptr;
    /// Counts the toggles (the bomb's own counter).
    int* blinks = nullptr;
};

/// Runs the countdown: the first toggle shows the bomb, the next hides it, and so on; with a delay
/// of 0 it explodes at once without blinking.
engine::Routine CoBombCountdown(BombCountdown countdown);

}  // namespace game
