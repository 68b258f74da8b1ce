#pragma once
// The game's driver: the one component the engine calls. It owns the loaded tables and the
// progress record, runs the level sequence and drives the level once per physics step and once
// per rendered frame; it steps the physics world itself and throttles sound effects.
//
// What the level, the player and the enemies call is declared here; the sequence itself (start-up,
// the frame and step drivers, CoLevel, LoadLevel) belongs beside it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/GameSettings.h"
#include "services/sound/SE.h"

#include <map>
#include <memory>
#include <string>

namespace game {

class EnemyTable;
class Level;
class LevelTable;
class SoundSettings;
class SoundTable;

/// The game driver.
class Main final : public engine::Component {
    ZB_COMPONENT(Main)
public:
    Main();
    ~Main() override;

    /// The global settings: the level table's, or the defaults while no table is loaded.
    const game::GameSettings& GameSettings() const;

    /// A game sound effect; nothing without a sound table or an enabled setting for it.
    void PlaySe(SE se);
    /// A player sound of the named sound set, lowered by volumeAttenuation dB (0 or less).
    void PlayPlayerSe(SE se, const std::string& name, float volumeAttenuation);
    /// An enemy sound of the named sound set, lowered by volumeAttenuation dB (0 or less).
    void PlayEnemySe(SE se, const std::string& name, float volumeAttenuation);
    /// Plays a setting unless its interval since its last play has not passed on the play clock.
    void PlaySoundSettings(const SoundSettings& s, float volumeAttenuation);
    /// Freeze play (logic and physics) for the rest of this frame.
    void SkipPhysicsSimulate() { skipPhysicsSimulate = true; }
    /// Whether a view froze play this frame.
    bool IsSkippingPhysicsSimulate() const { return skipPhysicsSimulate; }

    /// Seconds of frame time since start-up: the sound throttle's clock.
    float PlayTime() const { return playTime; }
    /// The running level, or null.
    Level* GetLevel() const;
    /// The loaded level table, or null.
    const LevelTable* GetLevelTable() const { return levelTable.get(); }
    /// The loaded sound table, or null.
    const SoundTable* GetSoundTable() const { return soundTable.get(); }
    /// The loaded enemy table, or null.
    EnemyTable* GetEnemyTable() const { return enemyTable.get(); }

    /// Use a loaded level table (start-up does; tools and tests without start-up too).
    void SetLevelTable(std::shared_ptr<LevelTable> table) { levelTable = std::move(table); }
    /// Use a loaded sound table; null switches the sounds off.
    void SetSoundTable(std::shared_ptr<SoundTable> table) { soundTable = std::move(table); }

private:
    std::shared_ptr<LevelTable> levelTable;
    std::shared_ptr<SoundTable> soundTable;
    std::shared_ptr<EnemyTable> enemyTable;
    engine::Ref<Level> level;
    float playTime = 0;
    bool skipPhysicsSimulate = false;
    // Per sound setting (by identity), the play time after which it may play again.
    std::map<const SoundSettings*, float> soundNextPlayAllowTimes;
};

}  // namespace game
