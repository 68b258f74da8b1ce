/*
 * Checks how a LevelTable turns a running index into a level name, how it loads from the resource
 * roots, and what happens when an asset it names is missing. The ordering tests build tables from
 * JSON text in memory, while the resource tests point the shared roots at folders of test data and
 * put the old ones back afterwards. Log messages are part of what is checked, so a LogCapture is
 * opened before the calls under test and its texts, levels or counts are compared. The last test
 * loads the project's own tables instead.
 */
#include "game/flow/LevelTable.h"

#include "game/flow/FlowAssetTypes.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/enemies/EnemyTable.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/SkinTable.h"
#include "game/progression/ViewTable.h"
#include "services/sound/SoundTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;
using game::LevelTable;

namespace {

using Names = std::vector<std::string>;

// Compared as exact text, so a change of wording in the loader must be made here too.
const std::string kFallbackWarning = "LevelTableが見つからなかったのでLevelTable_0を使います";

// A table built from JSON text, with its loop list, without touching the resource roots.
std::shared_ptr<LevelTable> TableFromJson(const char* text) {
    auto table = std::make_shared<LevelTable>();
    engine::ReadContext ctx;
    // Reading the record and building the loop list are separate steps. Going around
    // LevelTable::Load means the second one has to be called by hand, after the names it works
    // from have been read.
    engine::ReadRecord(*table, engine::Json::parse(text), ctx);
    table->BuildLoopList();
    return table;
}

Names NamesAt(const LevelTable& table, int from, int to) {
    Names out;
    for (int i = from; i <= to; ++i) out.push_back(table.GetLevelName(i).value_or("<none>"));
    return out;
}

class LevelTableResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are static state shared with other tests, so they are saved before being
        // replaced. A test may call SetRoots again, because TearDown restores this copy and not
        // the previous call's value.
        saved_ = Resources::Roots();
        Resources::SetRoots({Root("main")});
    }
    void TearDown() override { Resources::SetRoots(saved_); }
    static std::string Root(const char* name) { return std::string(ZORBATEK_TEST_DATA) + "/flow/" + name; }

private:
    std::vector<std::string> saved_;
};

}  // namespace

TEST(LevelTableOrder, PlaysTheListOnceThenLoopsWithoutExcludedLevels) {
    auto t = TableFromJson(R"({"levelNames": ["A", "B", "C", "D"], "loopExcludeLevelNames": ["D"]})");
    EXPECT_EQ(t->ExcludedLevelNames(), (Names{"A", "B", "C"}));
    // With four listed levels and three left in the loop, an index i of 4 or more picks loop entry
    // (i - 4) % 3. Index 4 gives entry 0, "A", and index 7 gives entry 0 again.
    EXPECT_EQ(NamesAt(*t, 0, 7), (Names{"A", "B", "C", "D", "A", "B", "C", "A"}));
    // The index grows without bound as levels loop.
    EXPECT_EQ(t->GetLevelName(4 + 3 * 1000000 + 2), "C");
    EXPECT_EQ(t->GetLevelName(2147483647), "A");  // (2^31 - 1 - 4) is a multiple of 3
}

TEST(LevelTableOrder, LoopListCases) {
    struct Case {
        const char* json;
        Names loop;
    } cases[] = {
        {R"({"levelNames": ["A", "B"]})", {"A", "B"}},                                            // exclusions absent
        {R"({"levelNames": ["A", "B"], "loopExcludeLevelNames": null})", {"A", "B"}},             // null: absent
        {R"({"levelNames": ["A", "B", "A", "C"], "loopExcludeLevelNames": ["A"]})", {"B", "C"}},  // duplicates all go
        {R"({"levelNames": ["A", "B"], "loopExcludeLevelNames": ["X"]})", {"A", "B"}},            // unknown name
        {R"({"levelNames": ["A", "B"], "loopExcludeLevelNames": ["B", "A"]})", {}},               // all excluded
    };
    // The loop list keeps the order of the level list, not that of the exclusions. In the last
    // case it is left empty, and it is the name lookup that copes with that.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(TableFromJson(c.json)->ExcludedLevelNames(), c.loop) << c.json;
    }
}

TEST(LevelTableOrder, EveryLevelExcludedLoopsTheWholeList) {
    // The warning is logged while the loop list is being built, so the capture has to exist before
    // TableFromJson runs.
    LogCapture log;
    auto t = TableFromJson(R"({"levelNames": ["A", "B"], "loopExcludeLevelNames": ["A", "B"]})");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "every level is excluded from the loop"));
    EXPECT_TRUE(t->ExcludedLevelNames().empty());
    // The loop list stays empty and the lookup wraps over the full list instead: index 2 is 2 % 2
    // = 0, "A", and index 3 is "B".
    EXPECT_EQ(NamesAt(*t, 0, 4), (Names{"A", "B", "A", "B", "A"}));
}

TEST(LevelTableOrder, IndicesThatNameNoLevel) {
    auto t = TableFromJson(R"({"levelNames": ["A"]})");
    EXPECT_FALSE(t->GetLevelName(-1));  // the debug previous-level move at index 0
    // An empty table has no length to wrap by, so index 5 must give no name just as index 0 does,
    // without a remainder by zero.
    auto empty = TableFromJson("{}");
    EXPECT_FALSE(empty->GetLevelName(0));
    EXPECT_FALSE(empty->GetLevelName(5));
}

TEST_F(LevelTableResources, LoadsByGroupNameAndBuildsTheLoopList) {
    LogCapture log;
    // The argument is the group part of the asset name: "loop" stands for
    // LevelTables/LevelTable_loop. Load builds the loop list itself, unlike the two steps needed
    // for a table made from text.
    auto t = LevelTable::Load("loop");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->LevelNames(), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(t->ExcludedLevelNames(), (Names{"A", "B", "C"}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(LevelTableResources, MissingOrBrokenGroupTableFallsBackToTableZero) {
    // "../" leaves the folder: the loader refuses it (the group text comes from the save file).
    for (const char* name : {"nosuch", "broken", "x/../../LevelTable_loop", ""}) {
        // Of the four names, just this one has a file that is found but cannot be loaded. The flag
        // flips both log checks below, so the two causes must give different messages though they
        // end in the same fallback.
        const bool broken = std::string(name) == "broken";
        LogCapture log;
        auto t = LevelTable::Load(name);
        ASSERT_TRUE(t) << name;
        // "Zero" is the single level of the test folder's LevelTable_0, which is how the test
        // knows which table it was given.
        EXPECT_EQ(t->LevelNames(), (Names{"Zero"})) << name;
        // A table that is there but does not load is not reported as missing.
        EXPECT_EQ(log.Contains(LogLevel::Warning, kFallbackWarning), !broken) << name;
        EXPECT_EQ(log.Contains(LogLevel::Warning, "LevelTables/LevelTable_broken failed to load"), broken) << name;
    }
}

// Lists the design lets an asset leave out may also be written as null; that must not cost the
// table (and move every player of the group to the fallback table).
TEST_F(LevelTableResources, NullOptionalListsReadAsAbsent) {
    LogCapture log;
    auto t = LevelTable::Load("nulls");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->LevelNames(), (Names{"A", "B"}));
    EXPECT_TRUE(t->LoopExcludeLevelNames().empty());
    EXPECT_EQ(t->ExcludedLevelNames(), (Names{"A", "B"}));
    EXPECT_TRUE(t->Settings().ChallengerSettings().Enable());
    EXPECT_TRUE(t->Settings().ChallengerSettings().LevelNames().empty());
    // Drawing at random from an empty list has to give no name, even though the challenger setting
    // is enabled.
    EXPECT_FALSE(t->Settings().ChallengerSettings().GetRandomLevelName());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // A list of the wrong type still refuses the table.
    EXPECT_THROW(TableFromJson(R"({"levelNames": ["A"], "loopExcludeLevelNames": "A"})"), engine::LoadError);
}

TEST_F(LevelTableResources, TypedLoadFindsLevelTables) {
    game::RegisterFlowAssetTypes();
    auto any = Resources::LoadAny("LevelTables/LevelTable_loop");
    ASSERT_TRUE(any);
    // LoadAny does not say what type it loaded. The cast proves that the asset was created as a
    // LevelTable and not as some other registered type.
    auto* table = dynamic_cast<LevelTable*>(any.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->LevelNames().size(), 4u);
}

TEST_F(LevelTableResources, NoTableAndNoFallbackGivesNone) {
    // Replaces the fixture's root with a folder that has neither the requested table nor
    // LevelTable_0.
    Resources::SetRoots({Root("bare")});
    LogCapture log;
    EXPECT_FALSE(LevelTable::Load("nosuch"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, kFallbackWarning));
    // A table present in the same folder still loads, so the empty result above comes from the
    // missing tables and not from a bad root.
    EXPECT_TRUE(LevelTable::Load("only"));
}

TEST_F(LevelTableResources, LevelTemplatesLoadByIndexAndMissingOnesAreLogged) {
    auto t = LevelTable::Load("full");
    ASSERT_TRUE(t);
    auto level = t->LoadLevelPrefab(0);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Path(), "Levels/A");

    // Opened after the successful load, so the counts cover the two failing ones: index 1 names a
    // template that does not exist, and index -1 names no level. Neither falls back to another
    // template.
    LogCapture log;
    EXPECT_FALSE(t->LoadLevelPrefab(1));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "レベルがないよ!! ファイル名=Levels/Missing"));
    EXPECT_FALSE(t->LoadLevelPrefab(-1));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(LevelTableResources, NamedTablesAndTemplatesLoad) {
    auto t = LevelTable::Load("full");
    ASSERT_TRUE(t);
    // The table is loaded before the capture opens, so the final count of zero speaks for the
    // loads through its named settings.
    LogCapture log;
    auto player = t->LoadPlayerPrefab();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Path(), "Players/Hero");
    auto sound = t->LoadSoundTable();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->MasterVolume(), -6.0f);
    EXPECT_TRUE(t->LoadTargetCursorPrefab());
    auto enemies = t->LoadEnemyTable();
    ASSERT_TRUE(enemies);
    // The size is asserted first because the next line indexes without a bounds check.
    ASSERT_EQ(enemies->Entries().size(), 1u);
    EXPECT_EQ(enemies->Entries()[0].Value(), "EnemyStrong");
    EXPECT_TRUE(t->LoadChallengerProfileTable());
    auto views = t->LoadViewTable();
    ASSERT_TRUE(views);
    EXPECT_EQ(views->Entries().at(0).Key(), "BattleTopView");
    auto skins = t->LoadSkinTable();
    ASSERT_TRUE(skins);
    EXPECT_EQ(skins->Entries().at(0).SkinType(), game::SkinData::Type::Arms);
    auto avatars = t->LoadAvatarTable();
    ASSERT_TRUE(avatars);
    EXPECT_EQ(avatars->Entries().at(0).PrefabPath(), "Avatars/Knight");
    EXPECT_FLOAT_EQ(avatars->Entries().at(0).PreviewCaptureSettings().OrthographicSize(), 1.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(LevelTableResources, MissingNamedTablesAreLoggedAndOff) {
    // This table names assets that do not exist. The player and the sound table have a default to
    // fall back on, while the other six features are switched off by a null result.
    auto t = LevelTable::Load("missing");
    ASSERT_TRUE(t);
    LogCapture log;
    auto player = t->LoadPlayerPrefab();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Path(), "Players/Player0");
    auto sound = t->LoadSoundTable();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Path(), "SoundTables/SoundTable_0");
    EXPECT_FALSE(t->LoadTargetCursorPrefab());
    EXPECT_FALSE(t->LoadEnemyTable());
    EXPECT_FALSE(t->LoadChallengerProfileTable());
    EXPECT_FALSE(t->LoadViewTable());
    EXPECT_FALSE(t->LoadSkinTable());
    EXPECT_FALSE(t->LoadAvatarTable());
    // Listed in the order of the load calls above. The whole log is compared, so reordering those
    // calls, or one extra message of whatever level, fails the test.
    const std::vector<std::string> expected = {
        "Playerが見つからなかったのでPlayer0を使います",
        "SoundTableが見つからなかったのでSoundTable_0を使います",
        "TargetCursorが見つからなかったので使いません",
        "EnemyTableが見つからなかったので使いません",
        "ChallengerProfileTableが見つからなかったので使いません",
        "ViewTableが見つからなかったので使いません",
        "SkinTableが見つからなかったので使いません",
        "AvatarTableが見つからなかったので使いません",
    };
    std::vector<std::string> got;
    for (const auto& e : log.Entries()) got.push_back(e.text);
    EXPECT_EQ(got, expected);
    // The text comparison ignores levels. With eight entries in total, eight warnings mean that
    // none was logged at another level.
    EXPECT_EQ(log.Count(LogLevel::Warning), static_cast<int>(expected.size()));
}

TEST_F(LevelTableResources, EmptyNamesSwitchTablesOffSilently) {
    auto t = LevelTable::Load("loop");  // default settings: only the player and sound names are set
    ASSERT_TRUE(t);
    LogCapture log;
    EXPECT_FALSE(t->LoadTargetCursorPrefab());
    EXPECT_FALSE(t->LoadEnemyTable());
    EXPECT_FALSE(t->LoadChallengerProfileTable());
    EXPECT_FALSE(t->LoadViewTable());
    EXPECT_FALSE(t->LoadSkinTable());
    EXPECT_FALSE(t->LoadAvatarTable());
    // Checked before the player load, so that the silence is shown for the six empty names alone.
    EXPECT_TRUE(log.Entries().empty());
    auto player = t->LoadPlayerPrefab();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Path(), "Players/Player0");
}

TEST_F(LevelTableResources, SoundTableFallbacks) {
    LogCapture log;
    EXPECT_FALSE(LevelTable::Load("silent")->LoadSoundTable());  // no name: no sounds, no message
    EXPECT_TRUE(log.Entries().empty());

    Resources::SetRoots({Root("bare")});
    auto t = LevelTable::Load("only");  // the default name, SoundTable_0, is missing here
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->LoadSoundTable());
    std::vector<std::string> got;
    // Just the warnings are collected here; entries of other levels do not affect the comparison.
    for (const auto& e : log.Entries())
        if (e.level == LogLevel::Warning) got.push_back(e.text);
    // Two steps fail in turn: the named sound table is reported first, then the default. Both
    // messages appear even though the name and the default are the same asset here.
    EXPECT_EQ(got, (std::vector<std::string>{"SoundTableが見つからなかったのでSoundTable_0を使います",
                                             "なんかSoundTable_0も見つからなかった"}));
}

TEST(LevelTableAuthored, ShippedTablesLoadWithoutFallback) {
    // The project's own assets: every key must be a field name, and every level template named
    // must follow once levels are authored, so only the table itself is checked here.
    for (const char* group : {"0", "53ma2", "55ma"}) {
        // No fixture is used, so the roots are not switched to the test data. The capture is new
        // for each group, which keeps one table's messages out of the next one's count.
        LogCapture log;
        auto t = LevelTable::Load(group);
        ASSERT_TRUE(t) << group;
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << group;
        EXPECT_FALSE(t->LevelNames().empty()) << group;
        // An empty loop list here would mean that the authored exclusions cover the whole level
        // list.
        EXPECT_FALSE(t->ExcludedLevelNames().empty()) << group;
    }
}
