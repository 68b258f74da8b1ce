#pragma once
// The level table: levels in play order, the levels left out when the order loops, and the
// global settings with the names of every other table. Chosen at start-up by an A/B group.
#include "engine/core/FieldList.h"
#include "engine/resources/Resource.h"
#include "engine/resources/Template.h"
#include "game/flow/GameSettings.h"
#include "game/flow/OptionalList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class ChallengerProfileTable;
class SoundTable;
class EnemyTable;
class SkinTable;
class AvatarTable;
class ViewTable;

/// The authored level list and settings, plus the loop list built when it is loaded.
class LevelTable : public engine::DataAsset {
public:
    /// Load "LevelTables/LevelTable_" + name, falling back to "LevelTables/LevelTable_0" with a
    /// warning that tells a missing table from one that failed to load; none when neither loads.
    /// Builds the loop list.
    static std::shared_ptr<LevelTable> Load(const std::string& name);

    /// The global settings.
    const GameSettings& Settings() const { return settings; }
    /// Level template names in play order.
    const std::vector<std::string>& LevelNames() const { return levelNames; }
    /// Names left out once the order loops (empty when not authored).
    const std::vector<std::string>& LoopExcludeLevelNames() const { return loopExcludeLevelNames.items; }
    /// The loop list: LevelNames without LoopExcludeLevelNames, as built by Load.
    const std::vector<std::string>& ExcludedLevelNames() const { return excludedLevelNames; }

    /// Rebuild the loop list from the authored lists (Load does this).
    void BuildLoopList();
    /// Name of the level at a level index: the listed order once, then the loop list for ever.
    /// None for a negative index or a table without levels.
    std::optional<std::string> GetLevelName(std::int32_t index) const;
    /// The level template at a level index, or none (logged) when it names no loadable level.
    std::shared_ptr<engine::Template> LoadLevelPrefab(std::int32_t index) const;

    /// The player template, falling back to "Players/Player0".
    std::shared_ptr<engine::Template> LoadPlayerPrefab() const;
    /// The sound table, falling back to "SoundTables/SoundTable_0"; none when no name is set or
    /// neither loads.
    std::shared_ptr<SoundTable> LoadSoundTable() const;
    /// The lock-on cursor template, or none.
    std::shared_ptr<engine::Template> LoadTargetCursorPrefab() const;
    /// The enemy table with its lookup cache cleared, or none.
    std::shared_ptr<EnemyTable> LoadEnemyTable() const;
    /// The challenger profile table, or none.
    std::shared_ptr<ChallengerProfileTable> LoadChallengerProfileTable() const;
    /// The view table, or none.
    std::shared_ptr<ViewTable> LoadViewTable() const;
    /// The skin table, or none.
    std::shared_ptr<SkinTable> LoadSkinTable() const;
    /// The avatar table, or none.
    std::shared_ptr<AvatarTable> LoadAvatarTable() const;

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override;

private:
    GameSettings settings;
    std::vector<std::string> levelNames;
    OptionalList<std::string> loopExcludeLevelNames;
    std::vector<std::string> excludedLevelNames;  // not authored: built by BuildLoopList
};

}  // namespace game
