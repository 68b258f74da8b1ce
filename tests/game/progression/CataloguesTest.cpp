/*
 * Checks how the skin, avatar and view-name tables answer lookups. The tests fill a small table in
 * memory and compare what it returns with ids read off its entries: list results follow the
 * table's order and not the request's, a missing id gives null, and a view name without a
 * replacement comes back unchanged. Locked lists also need a UserData and leave out what that
 * record has unlocked. Logged warnings and errors are checked through a LogCapture created ahead
 * of the call that logs.
 */
#include "game/flow/UserData.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/SkinTable.h"
#include "game/progression/ViewTable.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using game::AvatarData;
using game::AvatarTable;
using game::SkinData;
using game::SkinTable;
using Type = game::SkinData::Type;

namespace {

// Keeps order and duplicates, so one comparison of id lists checks which entries came back, in
// what order and how often.
std::vector<std::int32_t> Ids(const std::vector<SkinData>& skins) {
    std::vector<std::int32_t> ids;
    for (const SkinData& s : skins) ids.push_back(s.Id());
    return ids;
}

// Two sets: Red (head 3, arms 7) and Blue (head 5, body 9), plus a lone Red-named legs 11.
SkinTable TwoSets() {
    return SkinTable({{3, Type::Head, "Red"}, {5, Type::Head, "Blue"}, {7, Type::Arms, "Red"},
                      {9, Type::Body, "Blue"}, {11, Type::Legs, "Red"}});
}

}  // namespace

TEST(SkinTableLookups, FindInCatalogueOrderAndSkipAbsentIds) {
    const SkinTable t = TwoSets();
    ASSERT_NE(t.FindSkinDataById(7), nullptr);
    EXPECT_EQ(t.FindSkinDataById(7)->MaterialName(), "Red");
    EXPECT_EQ(t.FindSkinDataById(4), nullptr);
    // Catalogue order, each entry once, absent ids skipped.
    EXPECT_EQ(Ids(t.FindAllSkinDataByIds({7, 3, 7, 99})), (std::vector<std::int32_t>{3, 7}));
    EXPECT_TRUE(t.FindAllSkinDataByIds({}).empty());
    EXPECT_EQ(Ids(t.FindAllSkinDataByType(Type::Head)), (std::vector<std::int32_t>{3, 5}));
    EXPECT_TRUE(t.FindAllSkinDataByType(Type::Body).size() == 1);
    EXPECT_EQ(Ids(t.FindAllSkinDataByMaterialName("Red")), (std::vector<std::int32_t>{3, 7, 11}));
    EXPECT_TRUE(t.FindAllSkinDataByMaterialName("red").empty());  // exact match only

    // A new record has none of these skins unlocked, so unlocking 5 and 11 leaves exactly the
    // other three.
    game::UserData record;
    record.UnlockSkin(5);
    record.UnlockSkin(11);
    EXPECT_EQ(Ids(t.GetLockedSkins(record)), (std::vector<std::int32_t>{3, 7, 9}));
}

TEST(SkinTableLookups, RandomSetIsTheWholeSetOfThePickedEntry) {
    const SkinTable t = TwoSets();
    // The fixed seed makes the draws repeat from run to run; the std::set then folds 200 draws
    // into the distinct sets seen.
    engine::Random::InitState(3);
    std::set<std::vector<std::int32_t>> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Ids(t.GetRandomSkinSet()));
    // Whichever entry is picked, its set comes back whole: head and arms of Red together.
    EXPECT_EQ(seen, (std::set<std::vector<std::int32_t>>{{3, 7, 11}, {5, 9}}));

    std::set<std::int32_t> heads;
    for (int i = 0; i < 100; ++i) heads.insert(t.GetRandomSkinByType(Type::Head)->Id());
    EXPECT_EQ(heads, (std::set<std::int32_t>{3, 5}));
    // A type with no entry gives null, never an entry of another type, so callers have to check
    // before they use the result.
    EXPECT_EQ(SkinTable({{3, Type::Head, "Red"}}).GetRandomSkinByType(Type::Legs), nullptr);
}

TEST(SkinTableLookups, RandomSetOfAnEmptyTableIsEmptyWithOneWarning) {
    engine::LogCapture log;
    EXPECT_TRUE(SkinTable().GetRandomSkinSet().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST(AvatarTableLookups, FindLockedAndTheMissingTemplate) {
    const AvatarTable t({{4, "Avatar_A", 2}, {2, "Avatar_B", 3}, {8, "Avatar_C", 5}});
    ASSERT_NE(t.FindAvatarDataById(2), nullptr);
    EXPECT_EQ(t.FindAvatarDataById(2)->PrefabPath(), "Avatars/Avatar_B");
    EXPECT_EQ(t.FindAvatarDataById(0), nullptr);
    // The request names 8 first, but 4 stands earlier in the table and comes out first; the
    // unknown id 1 adds no empty slot.
    auto found = t.FindAllAvatarDataByIds({8, 4, 1});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Id(), 4);
    EXPECT_EQ(found[1].Id(), 8);
    game::UserData record;
    record.UnlockAvatar(2);
    auto locked = t.GetLockedAvatars(record);
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(locked[0].Id(), 4);

    engine::LogCapture log;
    // The path is the name behind "Avatars/". A prefab that can't be found gives null and one
    // logged error naming that path.
    EXPECT_EQ(AvatarData(1, "NoSuchAvatar", 2).LoadPrefab(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Avatar prefab not found: Avatars/NoSuchAvatar"));
}

TEST(ViewTableReplace, FirstExactKeyWinsElseTheNameItself) {
    // SkinView is listed twice to show that the earlier entry wins; a later duplicate has no
    // effect.
    const game::ViewTable t({{"SkinView", "SkinView_B"}, {"SkinView", "SkinView_C"}, {"VersusView", "Other"}});
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {{"SkinView", "SkinView_B"}, {"skinview", "skinview"}, {"AvatarGaugeView", "AvatarGaugeView"},
                 {"VersusView", "Other"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(t.Replace(c.name), c.expected) << c.name;
}
