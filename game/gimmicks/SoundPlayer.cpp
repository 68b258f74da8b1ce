#include "game/gimmicks/SoundPlayer.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "services/sound/SoundManager.h"

namespace game {

void SoundPlayer::Reflect(engine::FieldList& f) {
    f("clipNames", clipNames);
    f("volumeMin", volumeMin);
    f("volumeMax", volumeMax);
    f("pitchMin", pitchMin);
    f("pitchMax", pitchMax);
    f("delayMin", delayMin);
    f("delayMax", delayMax);
    f("manual", manual);
    f("useCooldown", useCooldown);
    f("cooldownSeconds", cooldownSeconds);
    f("useMaxCallLimit", useMaxCallLimit);
    f("maxPlayCalls", maxPlayCalls);
    f.Handler("Play", &SoundPlayer::Play);
}

void SoundPlayer::OnEnable() {
    if (!manual) Play();
}

void SoundPlayer::Play() {
    if (useMaxCallLimit && currentPlayCount >= maxPlayCalls) return;
    const float now = static_cast<float>(engine::Time::TimeSinceStart());
    if (useCooldown && now - lastPlayTime < cooldownSeconds) return;
    lastPlayTime = now;
    ++currentPlayCount;

    Quarn::Vimmo::SoundManager* manager = Quarn::Vimmo::SoundManager::Instance();
    if (!manager || clipNames.empty()) return;
    const std::string& name = clipNames[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clipNames.size())))];
    const float volume = engine::Random::Range(volumeMin, volumeMax);
    const float pitch = engine::Random::Range(pitchMin, pitchMax);
    const float delay = engine::Random::Range(delayMin, delayMax);
    manager->PlaySe(name, volume, false, true, pitch, delay, false);
}

}  // namespace game
