/*
 * Checks the made-up crowd of scores the player is ranked against: the player's place in it, the
 * score a win leads to, the rows shown around the player, and the random draws of opponents and
 * profiles. Most tests set a crowd by hand through the Ranking helper, which replaces the one
 * before; one lets ManualStart draw it from a profile table. The place counts the crowd members
 * above the player, so the rank shown in the rows is one higher.
 */
#include "game/progression/PseudoRankingService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <set>

using game::PseudoPlayer;
using game::PseudoRankingService;

namespace {

struct Ranking {
    engine::Scene scene{"Ranking"};
    PseudoRankingService* service = nullptr;
    Ranking() {
        // Create is given no scene and uses the active one, so this scene has to be made active
        // first.
        engine::Scene::SetActive(&scene);
        service = engine::GameObject::Create("Ranking")->AddComponent<PseudoRankingService>();
    }
    // A crowd with these scores (any order; the service sorts).
    void Crowd(const std::vector<std::int32_t>& scores) {
        std::vector<PseudoPlayer> players;
        // Ids follow the order of the given scores, from 1, and stay with their player when the
        // service sorts.
        std::int32_t id = 1;
        for (std::int32_t s : scores) {
            auto profile = std::make_shared<game::ChallengerProfile>();
            profile->Name = "P" + std::to_string(id);
            players.push_back({id++, s, profile});
        }
        service->SetPseudoPlayers(std::move(players));
    }
};

}  // namespace

TEST(PseudoRanking, RankAtTheTopAndBottomOfTheCrowd) {
    Ranking r;
    std::vector<std::int32_t> scores;
    for (int i = 0; i < 100; ++i) scores.push_back(i * 10);  // 0 .. 990
    r.Crowd(scores);
    EXPECT_EQ(r.service->PseudoPlayers().front().Score, 990);
    // The expected rank is the count of scores at or above the player's, but at least 1: for 500
    // these are 990 down to 500, which makes 50.
    struct Case {
        std::int32_t score, rank;
    } cases[] = {{100000, 1}, {991, 1}, {990, 1}, {985, 1}, {975, 2}, {500, 50}, {0, 100}, {-5, 100}};
    // The top pseudo player always stays above; equal scores stay above too.
    for (const Case& c : cases) EXPECT_EQ(r.service->CalcPlayerRank(c.score), c.rank) << c.score;

    r.Crowd({50});
    EXPECT_EQ(r.service->CalcPlayerRank(100), 1);
    r.Crowd({});
    EXPECT_EQ(r.service->CalcPlayerRank(0), 1);
}

TEST(PseudoRanking, WinnerScoreMovesATenthTowardsTheTopAndNeverDown) {
    Ranking r;
    r.Crowd({995, 10, 3});
    // The gain is a tenth of the gap to the top, fractions dropped: 995 / 10 gives 99, then 99 +
    // 896 / 10 gives 188.
    EXPECT_EQ(r.service->CalcWinnerScore(0), 99);
    EXPECT_EQ(r.service->CalcWinnerScore(99), 188);
    EXPECT_EQ(r.service->CalcWinnerScore(995), 995);
    // A veteran whose new crowd tops out below the score keeps it.
    EXPECT_EQ(r.service->CalcWinnerScore(2000), 2000);
    r.Crowd({});
    EXPECT_EQ(r.service->CalcWinnerScore(42), 42);
}

TEST(PseudoRanking, RowsAroundThePlayer) {
    Ranking r;
    std::vector<std::int32_t> scores;
    for (int i = 0; i < 60; ++i) scores.push_back(1000 - i);
    r.Crowd(scores);
    // The rank argument alone places the player: 777 is below the whole crowd, yet the row comes
    // fourth.
    auto rows = r.service->BuildRanking(777, 3, 3);
    // Three above, the player (rank 4, no badge), ten below moved one place down.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0].Rank, 1);
    EXPECT_EQ(rows[0].Score, 1000);
    EXPECT_TRUE(rows[3].IsPlayer);
    EXPECT_EQ(rows[3].Rank, 4);
    EXPECT_EQ(rows[3].Name, "You");
    EXPECT_EQ(rows[3].AdditionalRank, 0);
    EXPECT_EQ(rows[4].Rank, 5);
    EXPECT_EQ(rows[4].Score, 997);

    // Ten rows on either side at most: ranks 41 to 50, the player at 51, then 52 to 61. The badge
    // is the climb from 57 to 50, so 7.
    rows = r.service->BuildRanking(500, 50, 57);
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[10].AdditionalRank, 7);
    EXPECT_EQ(rows[0].Rank, 41);
    rows = r.service->BuildRanking(1, 57, 57);
    // Near the end: ten above, three below.
    EXPECT_EQ(rows.size(), 14u);
    // 60 in the crowd and the player make 61.
    EXPECT_EQ(rows.back().Rank, 61);
}

TEST(PseudoRanking, MatchingDrawsFromTheCrowdOrNone) {
    Ranking r;
    EXPECT_FALSE(r.service->Matching().has_value());
    r.Crowd({5, 6, 7});
    std::set<std::int32_t> ids;
    for (int i = 0; i < 60; ++i) ids.insert(r.service->Matching()->Id);
    EXPECT_EQ(ids, (std::set<std::int32_t>{1, 2, 3}));
    // Outside the ranking: id -1, score 0; without a profile table no profile.
    const PseudoPlayer p = r.service->RandomPlayer();
    EXPECT_EQ(p.Id, -1);
    EXPECT_EQ(p.Score, 0);
}

TEST(PseudoRanking, StartDrawsTheCrowdFromTheProfilePools) {
    Ranking r;
    game::ChallengerProfileTable table;
    table.names = {"Kai"};
    table.countryFlags = {"Flags/JP", "Flags/FR"};
    // Probability 1 gives each name a number, which std::stoi below relies on. With "Kai" as the
    // only name, the number starts at character 3.
    table.nameNumberProbability = 1;
    table.nameNumberMin = 1;
    table.nameNumberMax = 100;
    r.service->ManualStart(nullptr, table, 300, 0);
    ASSERT_EQ(r.service->PseudoPlayers().size(), 300u);
    std::set<int> numbers;
    for (const PseudoPlayer& p : r.service->PseudoPlayers()) {
        EXPECT_GE(p.Score, 0);
        EXPECT_LT(p.Score, 3000);
        numbers.insert(std::stoi(p.Profile->Name.substr(3)));
    }
    EXPECT_EQ(*numbers.begin(), 1);
    // The upper bound is exclusive: a maximum of 100 gives 99 at most.
    EXPECT_EQ(*numbers.rbegin(), 99);
    EXPECT_TRUE(r.service->Enabled());
}

TEST(PseudoRanking, ProfileOfEmptyPoolsAndABrokenNumberRange) {
    game::ChallengerProfileTable table;
    bool warned = false;
    auto empty = PseudoRankingService::GetRandomProfile(table, warned);
    EXPECT_TRUE(empty.Name.empty());
    EXPECT_TRUE(empty.CountryFlag.empty());

    table.names = {"Ann"};
    table.namesAdditional = {"Lee"};
    table.nameNumberProbability = 1;
    // An equal minimum and maximum leave no number to draw, so the name stays without one. The
    // caller's flag carries over between calls and limits ten draws to one warning.
    table.nameNumberMin = 5;
    table.nameNumberMax = 5;
    engine::LogCapture log;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(PseudoRankingService::GetRandomProfile(table, warned).Name, "AnnLee");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}
