#include "game/flow/Main.h"

#include "game/enemies/EnemyTable.h"
#include "game/flow/LevelTable.h"
#include "game/level/Level.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundSettings.h"
#include "services/sound/SoundTable.h"

namespace game {

Main::Main() = default;
Main::~Main() = default;

const game::GameSettings& Main::GameSettings() const {
    static const game::GameSettings defaults;
    return levelTable ? levelTable->Settings() : defaults;
}

Level* Main::GetLevel() const { return level.Get(); }

void Main::PlaySe(SE se) {
    if (!soundTable) return;
    if (const SoundSettings* s = soundTable->GetSound(se); s && s->Enable()) PlaySoundSettings(*s, 0);
}

void Main::PlayPlayerSe(SE se, const std::string& name, float volumeAttenuation) {
    if (!soundTable) return;
    if (const SoundSettings* s = soundTable->GetPlayerSound(se, name); s && s->Enable())
        PlaySoundSettings(*s, volumeAttenuation);
}

void Main::PlayEnemySe(SE se, const std::string& name, float volumeAttenuation) {
    if (!soundTable) return;
    if (const SoundSettings* s = soundTable->GetEnemySound(se, name); s && s->Enable())
        PlaySoundSettings(*s, volumeAttenuation);
}

void Main::PlaySoundSettings(const SoundSettings& s, float volumeAttenuation) {
    if (s.Interval() > 0) {
        auto it = soundNextPlayAllowTimes.find(&s);
        if (it != soundNextPlayAllowTimes.end() && !(playTime > it->second)) return;
        soundNextPlayAllowTimes[&s] = playTime + s.Interval();
    }
    if (auto* manager = Quarn::Vimmo::SoundManager::Instance())
        manager->PlaySe(s.ClipName(), s.Volume() + volumeAttenuation, false, true, s.Pitch(), 0, false);
}

}  // namespace game
