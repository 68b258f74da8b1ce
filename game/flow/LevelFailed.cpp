/*
 * Picks the text on Show and eases the scale toward 1 while visible.
 */
#include "game/flow/LevelFailed.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <cmath>

namespace game {

void LevelFailed::Show() {
    scale = 0.0f;
    if (messages.empty()) {
        engine::Log::Warning("LevelFailed: no messages are authored; the banner shows no text");
        text.clear();
    } else {
        text = messages[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(messages.size())))];
    }
    visible = true;
}

void LevelFailed::Update(float deltaTime) {
    if (!visible) return;
    // At speed 10, a 0.1 s step closes 63 % of the gap: 0 becomes 0.63, then 0.86.
    scale += (1.0f - scale) * (1.0f - std::exp(-deltaTime * scaleSpeed));
}

}  // namespace game
