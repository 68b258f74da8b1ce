#pragma once
// The gimmicks' sound effect: one random clip, level, pitch and delay per play, with an optional
// cooldown and an optional limit on the number of plays in the component's life. Play is a
// handler, so a gimmick's onHit can be wired to it in level data.
//
// It stands beside the framework's Quarn.Vimmo.SoundPlayer rather than deriving from it: that one
// plays on every call, and a derived type would also answer to lookups of the framework's
// component and reach its ungated Play from OnEnable.
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <string>
#include <vector>

namespace game {

/// A random one-shot with a cooldown and a call limit.
class SoundPlayer final : public engine::Component {
    ZB_COMPONENT(SoundPlayer)
public:
    /// Clip names of the sound manager; one is picked at random per play.
    std::vector<std::string> clipNames;
    /// Level range, dB.
    float volumeMin = 0, volumeMax = 0;
    /// Playback-rate range.
    float pitchMin = 1, pitchMax = 1;
    /// Start-delay range, seconds.
    float delayMin = 0, delayMax = 0;
    /// When false, plays each time the component becomes active.
    bool manual = false;
    /// Refuse plays within cooldownSeconds of the last accepted one.
    bool useCooldown = false;
    /// Shortest time between two plays, seconds of game time.
    float cooldownSeconds = 1;
    /// Refuse plays once maxPlayCalls were accepted.
    bool useMaxCallLimit = false;
    /// Most plays accepted in the component's life.
    int maxPlayCalls = 1;

    /// Authored fields and the handlers bindings may call.
    void Reflect(engine::FieldList& f) override;
    /// Plays unless manual.
    void OnEnable() override;

    /// Plays one random clip unless the call limit or the cooldown refuses; an accepted call
    /// counts even when nothing can be heard (no sound manager, no clips).
    void Play();

    /// Game time of the last accepted play, seconds (-999 before the first).
    float LastPlayTime() const { return lastPlayTime; }
    /// Accepted plays so far; never reset.
    int CurrentPlayCount() const { return currentPlayCount; }

private:
    float lastPlayTime = -999;
    int currentPlayCount = 0;
};

}  // namespace game
