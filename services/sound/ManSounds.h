#pragma once
// The sound set of one kind of character.
#include "services/sound/SoundSettings.h"

#include <string>

namespace game {

/// Character sounds of one sound-set name (the player's, or one enemy kind's).
class ManSounds {
public:
    /// Authored fields.
    template <class F>
    void Reflect(F& f) {
        f("name", name);
        f("tackleStart", tackleStart);
        f("tackleFootstep", tackleFootstep);
        f("tackleHit", tackleHit);
        f("dead", dead);
        f("archerCharge", archerCharge);
        f("archerShoot", archerShoot);
    }

    /// The character sound-set name this record serves.
    const std::string& Name() const { return name; }
    /// A tackle starts.
    const SoundSettings& TackleStart() const { return tackleStart; }
    /// A footstep during a tackle run.
    const SoundSettings& TackleFootstep() const { return tackleFootstep; }
    /// A tackle hits.
    const SoundSettings& TackleHit() const { return tackleHit; }
    /// The character dies.
    const SoundSettings& Dead() const { return dead; }
    /// An archer starts drawing.
    const SoundSettings& ArcherCharge() const { return archerCharge; }
    /// An archer shoots.
    const SoundSettings& ArcherShoot() const { return archerShoot; }

    std::string name;
    SoundSettings tackleStart;
    SoundSettings tackleFootstep;
    SoundSettings tackleHit;
    SoundSettings dead;
    SoundSettings archerCharge;
    SoundSettings archerShoot;
};

}  // namespace game
