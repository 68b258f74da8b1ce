/*
 * Checks name replacement on tables parsed from inline JSON. The first entry with exactly the
 * given key wins, case included, and a name without an entry comes back unchanged. Lookups are
 * repeated because a later call may be answered from the cache and must agree with the first.
 */
#include "game/enemies/EnemyTable.h"

#include "engine/core/Reflection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<game::EnemyTable> Table(const char* json) {
    auto t = std::make_unique<game::EnemyTable>();
    engine::ReadContext ctx;
    engine::ReadRecord(*t, engine::Json::parse(json), ctx);
    return t;
}

}  // namespace

TEST(EnemyTable, ReplaceTakesTheFirstMatchingEntryExactly) {
    auto t = Table(R"({"entries": [{"key": "Enemy", "value": "Enemy_Red"}, {"key": "Enemy", "value": "Enemy_Blue"},
                                   {"key": "enemy", "value": "Lower"}]})");
    EXPECT_EQ(t->Replace("Enemy"), "Enemy_Red");
    EXPECT_EQ(t->Replace("Enemy"), "Enemy_Red");  // from the cache
    EXPECT_EQ(t->Replace("enemy"), "Lower");
    EXPECT_EQ(t->Replace("ENEMY"), "ENEMY");
}

TEST(EnemyTable, UnlistedNamesComeBackUnchangedEveryTime) {
    auto t = Table(R"({"entries": []})");
    EXPECT_EQ(t->Replace("Archer"), "Archer");
    EXPECT_EQ(t->Replace("Archer"), "Archer");
    EXPECT_EQ(t->Replace(""), "");
    // Dropping the cache must not change the answer for an unlisted name.
    t->ResetCache();
    EXPECT_EQ(t->Replace("Archer"), "Archer");
}
