/*
 * Pins down the saved player record: its JSON text, the rules for unlocking and progress points,
 * and how damaged input is read. Read and Write convert between text and UserData, and exact
 * comparisons make key names and key order part of the format. A bad field or list element is
 * dropped with a warning while its neighbours survive, but a root that is not an object throws.
 */
#include "game/flow/UserData.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using engine::JsonText;
using engine::LogCapture;
using engine::LogLevel;
using game::UserData;

namespace {

// Invalid JSON fails the test with the parser's message. The conversion by get goes through
// from_json for UserData, the function called directly in the refusal test.
UserData Read(const std::string& text) {
    JsonText::Json j;
    std::string error;
    EXPECT_TRUE(JsonText::Parse(text, j, error)) << error;
    return j.get<UserData>();
}

// The ordered JSON type keeps keys in the order they were added, which is what makes comparing
// whole strings possible.
std::string Write(const UserData& data) { return JsonText::OrderedJson(data).dump(); }

TEST(UserDataTest, NewRecordIsZeroAndEmpty) {
    const UserData d;
    EXPECT_EQ(Write(d),
              R"({"levelIndex":0,"pseudoRankingScore":0,"unlockedSkinIds":[],"applyingSkinIds":[],)"
              R"("uncheckedSkinIds":[],"unlockedAvatarIds":[],"applyingAvatarId":0,"uncheckedAvatarIds":[],)"
              R"("avatarUnlockProgress":[],"lastChallengerResult":0,"levelEndCountSinceLastChallenger":0})");
    EXPECT_FALSE(d.IsUnlockedAvatar(0));
    // Starts at a value that cannot be mistaken for a result, so the -1 shows that a failed search
    // writes to the output argument.
    int index = 5;
    EXPECT_FALSE(d.FindAvatarUnlockProgress(3, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(d.GetAvatarUnlockPoint(3), 0);
}

TEST(UserDataTest, UnlockingSkinsAndAvatars) {
    UserData d;
    d.UnlockSkin(4);
    d.SetUncheckedSkinIds({});  // looked at in the skin view
    d.UnlockSkin(4);            // owned already: the badge does not come back
    EXPECT_EQ(d.UnlockedSkinIds(), std::vector<std::int32_t>{4});
    EXPECT_TRUE(d.UncheckedSkinIds().empty());

    // The return value is the new total, not the amount added. The second call adds to the entry
    // made by the first, so the list still has one element.
    EXPECT_EQ(d.AddAvatarUnlockPoint(5, 2), 2);
    EXPECT_EQ(d.AddAvatarUnlockPoint(5, 2), 4);
    EXPECT_EQ(d.AvatarUnlockProgress().size(), 1u);
    d.AddAvatarUnlockPoint(9, 7);
    int index = -1;
    EXPECT_TRUE(d.FindAvatarUnlockProgress(9, index));
    // New entries go to the end, so avatar 9 follows avatar 5 at position 1.
    EXPECT_EQ(index, 1);
    d.UnlockAvatar(9);
    // Unlocking removes the progress entry, and an avatar without an entry reads as 0 points.
    EXPECT_EQ(d.GetAvatarUnlockPoint(9), 0);
    EXPECT_FALSE(d.FindAvatarUnlockProgress(9, index));
    EXPECT_EQ(d.GetAvatarUnlockPoint(5), 4);  // the other entry stays
    EXPECT_TRUE(d.IsUnlockedAvatar(9));
    EXPECT_EQ(d.UncheckedAvatarIds(), std::vector<std::int32_t>{9});
    d.SetUncheckedAvatarIds({});
    d.UnlockAvatar(9);
    EXPECT_EQ(d.UnlockedAvatarIds(), std::vector<std::int32_t>{9});
    EXPECT_TRUE(d.UncheckedAvatarIds().empty());
}

TEST(UserDataTest, PointsSaturateInsteadOfWrapping) {
    UserData d = Read(R"({"avatarUnlockProgress":[{"id":1,"point":2147483600}]})");
    // 2147483600 + 1000 is 953 above the 32-bit maximum of 2147483647, so the total stops there
    // instead of turning negative.
    EXPECT_EQ(d.AddAvatarUnlockPoint(1, 1000), std::numeric_limits<std::int32_t>::max());
    // The limit does not floor at zero: a negative amount on a new entry is stored as it is.
    EXPECT_EQ(d.AddAvatarUnlockPoint(2, -5), -5);
}

TEST(UserDataTest, EveryFieldRoundTripsUnderItsKey) {
    UserData d;
    d.SetLevelIndex(123456);
    d.SetPseudoRankingScore(-7);
    // Skin 3 is unlocked before 1 so that the expected text shows the order of unlocking, not a
    // sorted list.
    d.UnlockSkin(3);
    d.UnlockSkin(1);
    d.SetApplyingSkinIds({1, 3});
    d.UnlockAvatar(2);
    d.SetApplyingAvatarId(2);
    d.AddAvatarUnlockPoint(8, 11);
    d.SetLastChallengerResult(2);
    d.SetLevelEndCountSinceLastChallenger(4);
    const std::string text = Write(d);
    EXPECT_EQ(text,
              R"({"levelIndex":123456,"pseudoRankingScore":-7,"unlockedSkinIds":[3,1],"applyingSkinIds":[1,3],)"
              R"("uncheckedSkinIds":[3,1],"unlockedAvatarIds":[2],"applyingAvatarId":2,"uncheckedAvatarIds":[2],)"
              R"("avatarUnlockProgress":[{"id":8,"point":11}],"lastChallengerResult":2,)"
              R"("levelEndCountSinceLastChallenger":4})");
    // Reading and writing once more must reproduce the text exactly, so a key handled on one side
    // alone shows up.
    EXPECT_EQ(Write(Read(text)), text);
}

TEST(UserDataTest, AbsentListsReadAsEmpty) {
    // Covers both forms of absence: a key left out and a key holding null.
    const UserData d = Read(R"({"levelIndex":3,"unlockedAvatarIds":[1],"uncheckedSkinIds":null})");
    EXPECT_EQ(d.LevelIndex(), 3);
    EXPECT_TRUE(d.UncheckedAvatarIds().empty());
    EXPECT_TRUE(d.UncheckedSkinIds().empty());
    EXPECT_TRUE(d.AvatarUnlockProgress().empty());
    EXPECT_TRUE(d.IsUnlockedAvatar(1));
}

TEST(UserDataTest, HostileFieldsFallBackFieldByFieldWithWarnings) {
    struct Case {
        const char* text;
        const char* key;
    };
    // The numbers fail for different reasons: 1e300 and the twenty-digit value are far out of
    // range, 2.5 has a fraction, and 4294967296 is 2^32, too large for a 32-bit id. Progress
    // entries need both id and point as numbers.
    const Case cases[] = {
        {R"({"levelIndex":"12"})", "levelIndex"},
        {R"({"levelIndex":1e300})", "levelIndex"},
        {R"({"levelIndex":99999999999999999999})", "levelIndex"},
        {R"({"levelIndex":2.5})", "levelIndex"},
        {R"({"applyingAvatarId":true})", "applyingAvatarId"},
        {R"({"unlockedSkinIds":{"a":1}})", "unlockedSkinIds"},
        {R"({"unlockedSkinIds":[1,"2",[3],4294967296,5]})", "unlockedSkinIds"},
        {R"({"avatarUnlockProgress":7})", "avatarUnlockProgress"},
        {R"({"avatarUnlockProgress":[{"id":1},{"point":2},5,{"id":"x","point":1},{"id":3,"point":4}]})",
         "avatarUnlockProgress"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const UserData d = Read(c.text);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.key)) << c.text;
        EXPECT_EQ(d.LevelIndex(), 0) << c.text;
        EXPECT_EQ(d.ApplyingAvatarId(), 0) << c.text;
    }
    // Good values beside bad ones survive.
    LogCapture log;
    const UserData d = Read(R"({"levelIndex":9,"unlockedSkinIds":[1,"2",5],)"
                            R"("avatarUnlockProgress":[{"id":1},{"id":3,"point":4}]})");
    EXPECT_EQ(d.LevelIndex(), 9);
    // The string "2" is dropped and not converted, and the list closes up around it.
    EXPECT_EQ(d.UnlockedSkinIds(), (std::vector<std::int32_t>{1, 5}));
    EXPECT_EQ(d.GetAvatarUnlockPoint(3), 4);
    // The entry for avatar 1 has no point and is left out, not stored with 0.
    EXPECT_EQ(d.AvatarUnlockProgress().size(), 1u);
}

TEST(UserDataTest, NonObjectTextIsRefusedWithAnExceptionTheStoreCatches) {
    for (const char* text : {"[]", "5", "\"x\"", "null"}) {
        JsonText::Json j;
        std::string error;
        // These texts are valid JSON, so parsing succeeds and the refusal comes from from_json.
        ASSERT_TRUE(JsonText::Parse(text, j, error));
        UserData d;
        EXPECT_THROW(from_json(j, d), std::invalid_argument) << text;
    }
}

// Entries of one avatar in a stored record (an older bug or a hand edit) become one, keeping the
// most progress; unlocking then leaves no entry behind.
TEST(UserDataTest, DuplicateProgressEntriesMergeOnLoadKeepingTheLargestPoint) {
    LogCapture log;
    // The counter keeps running across tests, so its earlier value is saved and the difference is
    // checked.
    const std::uint64_t dropped = JsonText::DroppedCount();
    UserData d = Read(R"({"avatarUnlockProgress":[{"id":3,"point":5},{"id":4,"point":1},{"id":3,"point":9},)"
                      R"({"id":3,"point":2}]})");
    ASSERT_EQ(d.AvatarUnlockProgress().size(), 2u);
    EXPECT_EQ(d.AvatarUnlockProgress()[0].id, 3);  // the first entry's place
    // The largest of 5, 9 and 2 is kept; they are not added up, and the last one does not win.
    EXPECT_EQ(d.GetAvatarUnlockPoint(3), 9);
    EXPECT_EQ(d.GetAvatarUnlockPoint(4), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "held 3 entries for avatar 3"));
    EXPECT_EQ(JsonText::DroppedCount(), dropped + 2);  // the store keeps the original text aside

    // Builds on the merged 9 and gives 10, so a single entry is in use.
    EXPECT_EQ(d.AddAvatarUnlockPoint(3, 1), 10);
    d.UnlockAvatar(3);
    int index = 0;
    EXPECT_FALSE(d.FindAvatarUnlockProgress(3, index));
    EXPECT_EQ(d.GetAvatarUnlockPoint(3), 0);
    // Searches the written text for a leftover entry. Unlocked ids are stored as plain numbers, so
    // the unlocked avatar itself does not match.
    EXPECT_EQ(Write(d).find("\"id\":3"), std::string::npos) << Write(d);
}

}  // namespace
