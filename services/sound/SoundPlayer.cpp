/*
 * Draws a clip name, level, pitch and delay at random and hands them to the sound manager as one
 * request. Enabling the component leads through Play to the static PlayRandomOneShot, which other
 * code can call with its own ranges and no component.
 */
#include "services/sound/SoundPlayer.h"

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "services/sound/SoundManager.h"

namespace Quarn::Vimmo {

void SoundPlayer::Reflect(engine::FieldList& f) {
    f("clipNames", clipNames);
    f("volumeMin", volumeMin);
    f("volumeMax", volumeMax);
    f("pitchMin", pitchMin);
    f("pitchMax", pitchMax);
    f("delayMin", delayMin);
    f("delayMax", delayMax);
    f("manual", manual);
}

void SoundPlayer::OnEnable() {
    if (!manual) Play();
}

void SoundPlayer::Play() { PlayRandomOneShot(clipNames, volumeMin, volumeMax, pitchMin, pitchMax, delayMin, delayMax); }

void SoundPlayer::PlayRandomOneShot(const std::vector<std::string>& clipNames, float volumeMin, float volumeMax,
                                    float pitchMin, float pitchMax, float delayMin, float delayMax) {
    SoundManager* manager = SoundManager::Instance();
    if (!manager || clipNames.empty()) return;
    // Needs the int Range to leave out its upper bound: three names give indexes 0 to 2.
    const std::string& name = clipNames[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clipNames.size())))];
    float volume = engine::Random::Range(volumeMin, volumeMax);
    float pitch = engine::Random::Range(pitchMin, pitchMax);
    float delay = engine::Random::Range(delayMin, delayMax);
    manager->PlaySe(name, volume, false, true, pitch, delay, false);
}

}  // namespace Quarn::Vimmo
