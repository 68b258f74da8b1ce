/*
 * Plays a random one-shot, at once on enabling unless manual, or when the Play handler is called.
 * A request passes the call limit first and then the cooldown.
 */
#include "game/gimmicks/SoundPlayer.h"

#include "engine/core/Time.h"
#include "services/sound/SoundPlayer.h"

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
    // With a cooldown of 1 s after a play at 5.0, a call at 5.9 is refused and one at 6.0
    // accepted. A refused call leaves time and count unchanged.
    if (useCooldown && now - lastPlayTime < cooldownSeconds) return;
    lastPlayTime = now;
    ++currentPlayCount;

    Quarn::Vimmo::SoundPlayer::PlayRandomOneShot(clipNames, volumeMin, volumeMax, pitchMin, pitchMax, delayMin, delayMax);
}

}  // namespace game
