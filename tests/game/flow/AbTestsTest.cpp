/*
 * Checks the A/B test that picks the level table: how it is registered, and which table name
 * results from the groups stored for the user. A stored group counts only if it carries the test's
 * own prefix; otherwise the first registered value is used.
 */
#include "game/flow/AbTests.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using game::AbTests;
using Quarn::Vimmo::AbTestValueList;

TEST(AbTests, RegistersTheLevelTableTestAtSlotZero) {
    engine::LogCapture log;
    AbTests tests;
    const auto entries = tests.CreateEntries();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0]);
    EXPECT_EQ(entries[0]->index, 0);
    EXPECT_EQ(entries[0]->prefix, "LevelTable");
    EXPECT_EQ(entries[0]->values, (std::vector<std::string>{"53ma2", "55ma"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(AbTests, FetchesTheAssignedLevelTableGroup) {
    struct Case {
        std::vector<std::string> stored;
        const char* name;
    } cases[] = {
        {{"LevelTable_55ma"}, "55ma"},
        {{"LevelTable_53ma2"}, "53ma2"},
        {{}, "53ma2"},                     // installed before the test existed
        {{"Other_55ma"}, "53ma2"},         // another test's group in the slot
        {{"LevelTable_custom"}, "custom"}, // the table loader falls back when no such table exists
    };
    // A fresh AbTests per case keeps one case's group out of the next. "LevelTable_55ma" gives
    // "55ma": the prefix and underscore are cut off.
    for (const Case& c : cases) {
        AbTests tests;
        tests.CreateEntries();
        tests.FetchAssigned(AbTestValueList(c.stored));
        EXPECT_EQ(tests.LevelTableName(), c.name);
    }
}
