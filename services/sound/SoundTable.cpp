/*
 * Maps a sound effect value to its authored record and registers the sound types with the engine.
 * General effects go through GetSound, character effects through GetPlayerSound or GetEnemySound,
 * which choose a sound set first and then let Select pick the field. Enemy sets are found by name
 * in an index built at the first lookup and kept from then on, so the enemies must be loaded
 * before that and stay unchanged.
 */
#include "services/sound/SoundTable.h"

#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundPlayer.h"

#include <stdexcept>

namespace game {

// A new record needs a line here to be loaded and a case in GetSound to be reached by its SE.
void SoundTable::Reflect(engine::FieldList& f) {
    f("masterVolume", masterVolume);
    f("levelCleared", levelCleared);
    f("levelFailed", levelFailed);
    f("challengerCutIn", challengerCutIn);
    f("player", player);
    f("enemyDefault", enemyDefault);
    f("enemies", enemies);
    f("skinViewOpen", skinViewOpen);
    f("skinViewClose", skinViewClose);
    f("skinViewChangeTab", skinViewChangeTab);
    f("skinViewChangeSelect", skinViewChangeSelect);
    f("skinViewCancelSelect", skinViewCancelSelect);
    f("skinViewLocked", skinViewLocked);
    f("skinGetChanceViewChangeSelect", skinGetChanceViewChangeSelect);
    f("skinGetChanceViewConfirm", skinGetChanceViewConfirm);
    f("skinGetViewOpen", skinGetViewOpen);
    f("skinGetViewClose", skinGetViewClose);
    f("avatarGaugeViewGaugeFillStart", avatarGaugeViewGaugeFillStart);
    f("avatarGaugeViewGaugeFillMax", avatarGaugeViewGaugeFillMax);
    f("avatarGaugeViewGetAvatar", avatarGaugeViewGetAvatar);
    f("avatarGaugeViewClose", avatarGaugeViewClose);
    f("pseudoRankingViewOpen", pseudoRankingViewOpen);
    f("pseudoRankingViewClose", pseudoRankingViewClose);
}

const SoundSettings* SoundTable::GetSound(SE se) const {
    // Without a default label the compiler can warn about an SE that has no case; a value cast
    // from outside the enumeration falls through to null.
    switch (se) {
        case SE::LevelCleared: return &levelCleared;
        case SE::LevelFailed: return &levelFailed;
        case SE::ChallengerCutIn: return &challengerCutIn;
        case SE::TackleStart:
        case SE::TackleFootstep:
        case SE::TackleHit:
        case SE::Dead:
        case SE::ArcherCharge:
        // These differ per character and GetSound has no name to choose a set by, so it refuses
        // rather than return null.
        case SE::ArcherShoot: throw std::invalid_argument("Use GetManSound instead.");
        case SE::SkinViewOpen: return &skinViewOpen;
        case SE::SkinViewClose: return &skinViewClose;
        case SE::SkinViewChangeTab: return &skinViewChangeTab;
        case SE::SkinViewChangeSelect: return &skinViewChangeSelect;
        case SE::SkinViewCancelSelect: return &skinViewCancelSelect;
        case SE::SkinViewLocked: return &skinViewLocked;
        case SE::SkinGetChanceViewChangeSelect: return &skinGetChanceViewChangeSelect;
        case SE::SkinGetChanceViewConfirm: return &skinGetChanceViewConfirm;
        case SE::SkinGetViewOpen: return &skinGetViewOpen;
        case SE::SkinGetViewClose: return &skinGetViewClose;
        case SE::AvatarGaugeViewGaugeFillStart: return &avatarGaugeViewGaugeFillStart;
        case SE::AvatarGaugeViewGaugeFillMax: return &avatarGaugeViewGaugeFillMax;
        case SE::AvatarGaugeViewGetAvatar: return &avatarGaugeViewGetAvatar;
        case SE::AvatarGaugeViewClose: return &avatarGaugeViewClose;
        case SE::PseudoRankingViewOpen: return &pseudoRankingViewOpen;
        case SE::PseudoRankingViewClose: return &pseudoRankingViewClose;
    }
    return nullptr;
}

const SoundSettings* SoundTable::Select(const ManSounds& sounds, SE se) {
    switch (se) {
        case SE::TackleStart: return &sounds.tackleStart;
        case SE::TackleFootstep: return &sounds.tackleFootstep;
        case SE::TackleHit: return &sounds.tackleHit;
        case SE::Dead: return &sounds.dead;
        case SE::ArcherCharge: return &sounds.archerCharge;
        case SE::ArcherShoot: return &sounds.archerShoot;
        // General effects have no field in a character set; callers get null and must check for
        // it.
        default: return nullptr;
    }
}

const SoundSettings* SoundTable::GetPlayerSound(SE se, std::string_view name) const {
    // An empty name means the player's own set here, while in GetEnemySound it means enemyDefault.
    return Select(name.empty() ? player : GetEnemySounds(name), se);
}

const SoundSettings* SoundTable::GetEnemySound(SE se, std::string_view name) const {
    return Select(GetEnemySounds(name), se);
}

const ManSounds& SoundTable::GetEnemySounds(std::string_view name) const {
    if (!enemiesDictBuilt) {
        // Stores pointers into enemies, so growing or reordering that vector later would leave
        // them dangling or wrong.
        for (const ManSounds& m : enemies) enemiesDict[m.name] = &m;
        enemiesDictBuilt = true;
    }
    // Returned before the lookup, so an entry with an empty name is never found.
    if (name.empty()) return enemyDefault;
    // The map's std::less<> lets a string_view be looked up without building a string.
    auto it = enemiesDict.find(name);
    return it != enemiesDict.end() ? *it->second : enemyDefault;
}

void RegisterSoundAssetTypes() {
    engine::Resources::RegisterAssetType<SoundTable>("SoundTable");
    engine::ComponentRegistry::Register<Quarn::Vimmo::SoundManager>();
    engine::ComponentRegistry::Register<Quarn::Vimmo::SoundPlayer>();
}

}  // namespace game
