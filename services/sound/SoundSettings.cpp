/*
 * Draws a clip name, level or pitch afresh on every call, so a caller that needs the same value
 * twice must keep the first result.
 */
#include "services/sound/SoundSettings.h"

#include "engine/core/Random.h"

namespace game {

const std::string& SoundSettings::ClipName() const {
    static const std::string none;
    if (clipNames.empty()) return none;
    return clipNames[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clipNames.size())))];
}

float SoundSettings::Volume() const { return engine::Random::Range(volumeMin, volumeMax); }

float SoundSettings::Pitch() const { return engine::Random::Range(pitchMin, pitchMax); }

}  // namespace game
