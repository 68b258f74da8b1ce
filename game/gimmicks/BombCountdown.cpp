/*
 * Times a bomb's fuse as a coroutine that owns its settings by value and reports back through
 * callbacks and pointers.
 */
#include "game/gimmicks/BombCountdown.h"

#include "engine/core/Log.h"

#include <cmath>

namespace game {

engine::Routine CoBombCountdown(BombCountdown c) {
    // Written as a negated comparison so that NaN lands here too.
    if (!(c.frequency > 0) || !std::isfinite(c.frequency)) {
        // 1 / 0 would wait for ever: count the whole delay in one wait instead.
        if (c.warned && !*c.warned) {
            engine::Log::Warning(c.who + ": blink frequency " + std::to_string(c.frequency) +
                                 "; the countdown runs without blinking");
            *c.warned = true;
        }
        if (c.delay > 0) co_await engine::WaitForSeconds(c.delay);
        c.explode();
        co_return;
    }
    const float interval = 1 / c.frequency;
    float elapsed = 0;
    bool toggle = false;
    // With delay 1 and frequency 4 the interval is 0.25, giving toggles at 0, 0.25, 0.5 and 0.75,
    // then the explosion at 1.
    while (elapsed < c.delay) {
        toggle = !toggle;
        if (c.setVisible) c.setVisible(toggle);
        if (c.blinks) ++*c.blinks;
        co_await engine::WaitForSeconds(interval);
        elapsed += interval;
    }
    c.explode();
}

}  // namespace game
