// Challenger profiles drawn from the authored pools: flag and name each from its pool, the
// second part and the number only as authored, and the shipped table as large as promised.
// (Beside the level table that loads it, while the progression folder has no library of its own.)
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resources.h"
#include "engine/render/Texture2D.h"
#include "game/progression/ChallengerProfileTable.h"

#include <memory>
#include <set>
#include <string>

using game::ChallengerProfileTable;

namespace {
// The record is created with its defaults and then filled in place, so a pool or number setting
// absent from the JSON stays at its default.
std::shared_ptr<ChallengerProfileTable> Table(const char* json) {
    auto t = std::make_shared<ChallengerProfileTable>();
    engine::ReadContext ctx;
    engine::ReadRecord(*t, engine::Json::parse(json), ctx);
    return t;
}
}  // namespace

TEST(ChallengerProfileTableTest, EmptyPoolsGiveAProfileWithoutFlagOrName) {
    // A number would be certain here, with probability 1 and a non-empty range, so the empty name
    // below comes from the missing name pool alone.
    const auto t = Table(R"({"nameNumberProbability": 1, "nameNumberMin": 1, "nameNumberMax": 5})");
    const game::ChallengerProfile p = t->GetRandomProfile();
    EXPECT_TRUE(p.CountryFlag.empty());
    EXPECT_TRUE(p.Name.empty()) << "no number without a name";
}

TEST(ChallengerProfileTableTest, NamesJoinTheirPartsAndANumberWithinItsRange) {
    // A fixed seed makes the draws repeatable from run to run.
    engine::Random::InitState(3);
    struct Case {
        const char* what;
        const char* json;
        std::set<std::string> allowed;
    } cases[] = {
        {"first part only", R"({"names": ["Ann", "Bo"], "nameNumberProbability": 0})", {"Ann", "Bo"}},
        {"both parts", R"({"names": ["Ann"], "namesAdditional": ["X", "Y"], "nameNumberProbability": 0})", {"AnnX", "AnnY"}},
        {"always a number, max exclusive", R"({"names": ["Ann"], "nameNumberProbability": 1, "nameNumberMin": 7, "nameNumberMax": 9})",
         {"Ann7", "Ann8"}},
        {"an empty range gives no number", R"({"names": ["Ann"], "nameNumberProbability": 1, "nameNumberMin": 4, "nameNumberMax": 4})",
         {"Ann"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = Table(c.json);
        std::set<std::string> seen;
        // With at most two possible names per case, 200 draws are ample to meet both.
        for (int i = 0; i < 200; ++i) seen.insert(t->GetRandomProfile().Name);
        // Comparing whole sets checks both directions: no name outside the allowed ones appears,
        // and each allowed one is reached. For the range 7 to 9 that means Ann7 and Ann8 but not
        // Ann9.
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST(ChallengerProfileTableTest, TheNumberIsAppendedAtItsProbability) {
    engine::Random::InitState(5);
    const auto t = Table(R"({"names": ["A"], "countryFlags": ["F1", "F2"], "nameNumberProbability": 0.3,
                            "nameNumberMin": 1, "nameNumberMax": 100})");
    int numbered = 0;
    std::set<std::string> flags;
    for (int i = 0; i < 2000; ++i) {
        const game::ChallengerProfile p = t->GetRandomProfile();
        // The pool holds only "A" and there is no second part, so a name that differs from "A"
        // must have a number appended. The comparison adds 1 or 0.
        numbered += p.Name != "A";
        flags.insert(p.CountryFlag);
    }
    // The tolerance accepts 520 to 680 numbered names out of 2000, about four standard deviations
    // either side of the expected 600.
    EXPECT_NEAR(numbered / 2000.0, 0.3, 0.04);
    EXPECT_EQ(flags, (std::set<std::string>{"F1", "F2"}));
}

TEST(ChallengerProfileTableTest, TheShippedTableHas200NamesAndAFlagImageForEachOf20Countries) {
    const auto t = engine::Resources::Load<ChallengerProfileTable>("ChallengerProfileTables/ChallengerProfileTable_0");
    ASSERT_NE(t, nullptr);
    // The set removes duplicates, so 200 different names are needed, not just 200 entries.
    EXPECT_GE(std::set<std::string>(t->names.begin(), t->names.end()).size(), 200u);
    EXPECT_GE(t->countryFlags.size(), 20u);
    for (const std::string& flag : t->countryFlags) {
        // A flag entry is itself the resource path of its texture, so an entry without an image
        // fails here with its path in the message.
        const auto image = engine::Resources::Load<engine::Texture2D>(flag);
        ASSERT_NE(image, nullptr) << flag;
        EXPECT_GT(image->Width(), image->Height()) << flag;
    }
}
