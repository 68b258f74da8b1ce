#pragma once
// The game's sound table: every SE mapped to its authored sound, with per-character sound sets.
// Loaded by path ("SoundTables/SoundTable_0") through engine::Resources; never written.
#include "engine/core/FieldList.h"
#include "engine/resources/Resource.h"
#include "services/sound/ManSounds.h"
#include "services/sound/SE.h"
#include "services/sound/SoundSettings.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The sounds of every SE. Records returned by pointer live as long as the table.
class SoundTable : public engine::DataAsset {
public:
    /// Authored fields, in the order the files list them.
    void Reflect(engine::FieldList& f) override;

    /// The record of a non-character SE, or null for a value outside the enumeration. Asking for
    /// a character sound (TackleStart .. ArcherShoot) is a programming error: throws
    /// std::invalid_argument "Use GetManSound instead.".
    const SoundSettings* GetSound(SE se) const;
    /// A character sound of the player: from `player` when name is empty, else from the enemy
    /// set of that name (GetEnemySounds). Null for a non-character SE.
    const SoundSettings* GetPlayerSound(SE se, std::string_view name) const;
    /// A character sound of an enemy's sound set (GetEnemySounds). Null for a non-character SE.
    const SoundSettings* GetEnemySound(SE se, std::string_view name) const;
    /// The enemy sound set of that name; enemyDefault when name is empty or unknown. When two
    /// entries share a name the later one wins.
    const ManSounds& GetEnemySounds(std::string_view name) const;
    /// The master level in dB that the sound manager starts with.
    float MasterVolume() const { return masterVolume; }

    /// The field of a ManSounds that serves a character SE, or null for other values.
    static const SoundSettings* Select(const ManSounds& sounds, SE se);

    float masterVolume = 0;  ///< dB
    SoundSettings levelCleared;
    SoundSettings levelFailed;
    SoundSettings challengerCutIn;
    ManSounds player;
    ManSounds enemyDefault;
    std::vector<ManSounds> enemies;
    SoundSettings skinViewOpen;
    SoundSettings skinViewClose;
    SoundSettings skinViewChangeTab;
    SoundSettings skinViewChangeSelect;
    SoundSettings skinViewCancelSelect;
    SoundSettings skinViewLocked;
    SoundSettings skinGetChanceViewChangeSelect;
    SoundSettings skinGetChanceViewConfirm;
    SoundSettings skinGetViewOpen;
    SoundSettings skinGetViewClose;
    SoundSettings avatarGaugeViewGaugeFillStart;
    SoundSettings avatarGaugeViewGaugeFillMax;
    SoundSettings avatarGaugeViewGetAvatar;
    SoundSettings avatarGaugeViewClose;
    SoundSettings pseudoRankingViewOpen;
    SoundSettings pseudoRankingViewClose;

private:
    // Built on first use from `enemies`; run-time only, never authored.
    mutable std::map<std::string, const ManSounds*, std::less<>> enemiesDict;
    mutable bool enemiesDictBuilt = false;
};

/// Register the sound types: SoundTable for "$type" loading (engine::Resources::LoadAny), and the
/// SoundManager and Quarn.Vimmo.SoundPlayer components for data files. Call once at start-up.
void RegisterSoundAssetTypes();

}  // namespace game
