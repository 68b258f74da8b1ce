/*
 * Loads a level table by name, builds its loop list and turns a level index into a level template.
 * The index runs through the listed levels once and then wraps over the loop list. The other
 * loaders read asset names from the settings and differ in how they treat a failure: the player
 * and sound tables fall back to a default asset, while the optional ones give null. Load has to
 * run before the index is used, because the loop list is not authored.
 */
#include "game/flow/LevelTable.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resources.h"
#include "game/enemies/EnemyTable.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/SkinTable.h"
#include "game/progression/ViewTable.h"
#include "services/sound/SoundTable.h"

#include <algorithm>

namespace game {

namespace {

// The optional tables share one rule: no name means the feature is off, a missing asset is
// logged and the feature is off too.
template <class T>
std::shared_ptr<T> LoadOptional(const char* folder, const std::string& name, const char* missingWarning) {
    // An unset name returns without a warning; only a name that fails to load is logged.
    if (name.empty()) return nullptr;
    auto asset = engine::Resources::Load<T>(std::string(folder) + name);
    if (!asset) engine::Log::Warning(missingWarning);
    return asset;
}

}  // namespace

std::shared_ptr<LevelTable> LevelTable::Load(const std::string& name) {
    const std::string path = "LevelTables/LevelTable_" + name;
    auto table = engine::Resources::Load<LevelTable>(path);
    if (!table) {
        // A table that exists but is broken is an authoring fault, not a group without a table.
        const bool exists = engine::Resources::IsSafePath(path) &&
                            !engine::Resources::ResolveFile(path, engine::ResourceLoader<LevelTable>::Extensions()).empty();
        // A path refused by IsSafePath counts as missing, and the short-circuit keeps it from
        // reaching ResolveFile.
        if (exists) {
            engine::Log::WarningF("LevelTable {} failed to load (its error is logged above); using LevelTable_0", path);
        } else {
            engine::Log::Warning("LevelTableが見つからなかったのでLevelTable_0を使います");
        }
        table = engine::Resources::Load<LevelTable>("LevelTables/LevelTable_0");
        if (!table) return nullptr;
    }
    // Runs for the requested table and the fallback alike, so no caller of Load sees a table whose
    // loop list is still unbuilt.
    table->BuildLoopList();
    return table;
}

void LevelTable::Reflect(engine::FieldList& f) {
    f("settings", settings);
    f("levelNames", levelNames);
    f("loopExcludeLevelNames", loopExcludeLevelNames);
}

void LevelTable::BuildLoopList() {
    // Starts from a full copy, so calling this again does not add to an earlier result. Levels A,
    // B, C, B with B excluded give A, C: each occurrence goes and the order stays.
    excludedLevelNames = levelNames;
    // Walks from the back because erasing shifts only the elements behind i, which are already
    // checked. The test before the decrement ends the loop at 0 without wrapping the unsigned
    // index.
    for (auto i = excludedLevelNames.size(); i-- > 0;) {
        const std::string& n = excludedLevelNames[i];
        const std::vector<std::string>& excluded = loopExcludeLevelNames.items;
        if (std::find(excluded.begin(), excluded.end(), n) != excluded.end())
            excludedLevelNames.erase(excludedLevelNames.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (excludedLevelNames.empty() && !levelNames.empty())
        engine::Log::WarningF("LevelTable {}: every level is excluded from the loop; the whole level list loops instead",
                              Path());
}

std::optional<std::string> LevelTable::GetLevelName(std::int32_t index) const {
    if (index < 0) return std::nullopt;
    const auto count = static_cast<std::int64_t>(levelNames.size());
    // Excluded levels still appear here: the exclusion applies from the second pass on.
    if (index < count) return levelNames[static_cast<std::size_t>(index)];
    // With every level excluded there is no loop list; looping the whole list keeps the game
    // going instead of stalling on levels that do not exist.
    const std::vector<std::string>& loop = excludedLevelNames.empty() ? levelNames : excludedLevelNames;
    // The list can be empty here only when the table lists no levels; leaving now also avoids a
    // modulo by zero.
    if (loop.empty()) return std::nullopt;
    // Counts from the end of the listed order. With 5 levels and a loop list of 3, index 5 gives
    // entry 0, index 7 gives entry 2 and index 8 gives entry 0 again.
    const auto at = (static_cast<std::int64_t>(index) - count) % static_cast<std::int64_t>(loop.size());
    return loop[static_cast<std::size_t>(at)];
}

std::shared_ptr<engine::Template> LevelTable::LoadLevelPrefab(std::int32_t index) const {
    const std::optional<std::string> name = GetLevelName(index);
    if (!name) {
        engine::Log::ErrorF("LevelTable {}: level index {} names no level", Path(), index);
        return nullptr;
    }
    const std::string path = "Levels/" + *name;
    auto level = engine::Resources::Load<engine::Template>(path);
    // The null result still reaches the caller: Main::LoadLevel takes it as a reason to try the
    // next index.
    if (!level) engine::Log::Exception("レベルがないよ!! ファイル名=" + path);
    return level;
}

std::shared_ptr<engine::Template> LevelTable::LoadPlayerPrefab() const {
    auto player = engine::Resources::Load<engine::Template>("Players/" + settings.PlayerPrefabName());
    if (!player) {
        engine::Log::Warning("Playerが見つからなかったのでPlayer0を使います");
        player = engine::Resources::Load<engine::Template>("Players/Player0");
    }
    // Still null when Player0 does not load either.
    return player;
}

std::shared_ptr<SoundTable> LevelTable::LoadSoundTable() const {
    // An empty name means no sound at all, so SoundTable_0 is tried only for a name that failed to
    // load.
    if (settings.SoundTableName().empty()) return nullptr;
    auto table = engine::Resources::Load<SoundTable>("SoundTables/" + settings.SoundTableName());
    if (table) return table;
    engine::Log::Warning("SoundTableが見つからなかったのでSoundTable_0を使います");
    table = engine::Resources::Load<SoundTable>("SoundTables/SoundTable_0");
    if (!table) engine::Log::Warning("なんかSoundTable_0も見つからなかった");
    return table;
}

std::shared_ptr<engine::Template> LevelTable::LoadTargetCursorPrefab() const {
    return LoadOptional<engine::Template>("Cursors/", settings.TargetCursorPrefabName(),
                                          "TargetCursorが見つからなかったので使いません");
}

std::shared_ptr<EnemyTable> LevelTable::LoadEnemyTable() const {
    auto table = LoadOptional<EnemyTable>("EnemyTables/", settings.EnemyTableName(),
                                          "EnemyTableが見つからなかったので使いません");
    if (table) table->ResetCache();
    return table;
}

std::shared_ptr<ChallengerProfileTable> LevelTable::LoadChallengerProfileTable() const {
    return LoadOptional<ChallengerProfileTable>("ChallengerProfileTables/", settings.ChallengerProfileTableName(),
                                                "ChallengerProfileTableが見つからなかったので使いません");
}

std::shared_ptr<ViewTable> LevelTable::LoadViewTable() const {
    return LoadOptional<ViewTable>("ViewTables/", settings.ViewTableName(), "ViewTableが見つからなかったので使いません");
}

std::shared_ptr<SkinTable> LevelTable::LoadSkinTable() const {
    return LoadOptional<SkinTable>("SkinTables/", settings.SkinTableName(), "SkinTableが見つからなかったので使いません");
}

std::shared_ptr<AvatarTable> LevelTable::LoadAvatarTable() const {
    return LoadOptional<AvatarTable>("AvatarTables/", settings.AvatarTableName(),
                                     "AvatarTableが見つからなかったので使いません");
}

}  // namespace game
