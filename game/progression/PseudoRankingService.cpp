/*
 * Draws a crowd of made-up players and answers from it: the rank for a score, the score after a
 * win, an opponent, and the rows of the ranking table. ManualStart or SetPseudoPlayers fills the
 * crowd and sorts it highest score first, an order that the rank search, the winner's score and
 * the rows all rely on. ShowPseudoRanking builds the rows and opens the view through the view
 * root, after which ManualUpdate passes the time on to it.
 */
#include "game/progression/PseudoRankingService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "game/progression/ViewRoot.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game {

ChallengerProfile PseudoRankingService::GetRandomProfile(const ChallengerProfileTable& table, bool& warnedNumberRange) {
    return table.GetRandomProfile(warnedNumberRange);
}

void PseudoRankingService::ManualStart(ViewRoot* inViewRoot, const ChallengerProfileTable& profiles,
                                       std::int32_t playersCount, std::int32_t /*initialPlayerScore*/) {
    viewRoot = inViewRoot;
    // Kept for RandomPlayer, which draws from the table later. SetPseudoPlayers does not set it.
    profileTable = &profiles;
    pseudoPlayers.clear();
    // A negative count means an empty crowd. With 100 players the scores run from 0 to 999.
    const std::int32_t count = std::max(playersCount, 0);
    // Scores lie in [0, count * 10); a huge count must not overflow the bound.
    const int scoreEnd = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(count) * 10, INT_MAX));
    pseudoPlayers.reserve(static_cast<size_t>(count));
    for (std::int32_t i = 1; i <= count; ++i) {
        PseudoPlayer p;
        // Ids follow the order of drawing, before the sort, so they say nothing about rank.
        p.Id = i;
        p.Score = engine::Random::Range(0, scoreEnd);
        // Passing the service's own flag limits the number range warning to one for the whole
        // crowd instead of one per player.
        p.Profile = std::make_shared<const ChallengerProfile>(GetRandomProfile(profiles, warnedNumberRange));
        pseudoPlayers.push_back(std::move(p));
    }
    PostProcess();
    enable = true;
}

void PseudoRankingService::SetPseudoPlayers(std::vector<PseudoPlayer> players) {
    pseudoPlayers = std::move(players);
    PostProcess();
    enable = true;
}

void PseudoRankingService::PostProcess() {
    // The sort is stable, so players with equal scores stay in the order they were drawn.
    std::stable_sort(pseudoPlayers.begin(), pseudoPlayers.end(),
                     [](const PseudoPlayer& a, const PseudoPlayer& b) { return a.Score > b.Score; });
}

std::optional<PseudoPlayer> PseudoRankingService::Matching() {
    if (pseudoPlayers.empty()) return std::nullopt;
    // An even draw over the whole crowd, whatever the scores, returned as a copy.
    return pseudoPlayers[engine::Random::Range(0, static_cast<int>(pseudoPlayers.size()))];
}

PseudoPlayer PseudoRankingService::RandomPlayer() {
    PseudoPlayer p;
    // Drawn players count from 1, so -1 cannot clash with them. Without a table the profile stays
    // null.
    p.Id = -1;
    p.Score = 0;
    if (const ChallengerProfileTable* table = profileTable.Get())
        p.Profile = std::make_shared<const ChallengerProfile>(GetRandomProfile(*table, warnedNumberRange));
    return p;
}

std::int32_t PseudoRankingService::CalcPlayerRank(std::int32_t score) {
    const int n = static_cast<int>(pseudoPlayers.size());
    if (n < 2) return 1;
    int lo = 0, hi = n;
    for (;;) {
        const int mid = (lo + hi) / 2;
        // Equal scores move lo, so a tie places the player below those who share the score. In a
        // crowd of 50, 40, 30, a score of 45 gives 1 and a score of 40 gives 2.
        if (pseudoPlayers[mid].Score < score) hi = mid;
        else lo = mid;
        if (hi - lo < 2) return lo + 1;
    }
}

std::int32_t PseudoRankingService::CalcWinnerScore(std::int32_t score) {
    if (pseudoPlayers.empty()) return score;
    const float top = static_cast<float>(pseudoPlayers.front().Score);
    // A tenth of the way to the top score: 100 under a top of 500 becomes 140. Truncation means
    // that 495 stays 495.
    const float moved = static_cast<float>(score) + (top - static_cast<float>(score)) * 0.1f;
    // A crowd drawn anew each run can top out below a veteran's score; a win never costs points.
    const double truncated = std::trunc(static_cast<double>(moved));
    // Converting an out-of-range value to an integer is undefined, hence the clamp first, done in
    // double because float cannot hold INT_MAX exactly.
    const std::int32_t formula = static_cast<std::int32_t>(std::clamp(truncated, double(INT_MIN), double(INT_MAX)));
    return std::max(score, formula);
}

std::vector<PseudoRankingView::RankingData> PseudoRankingService::BuildRanking(std::int32_t playerScore,
                                                                                std::int32_t playerRank,
                                                                                std::int32_t beforePlayerRank) const {
    std::vector<PseudoRankingView::RankingData> rows;
    const int n = static_cast<int>(pseudoPlayers.size());
    // From here r is both the number of players above and the index of the first one below. With
    // 100 players and r = 12, the rows are ranks 3 to 12, the player at 13, then 14 to 23.
    const int r = std::clamp(playerRank, 0, n);
    auto row = [&](int i, std::int32_t rank) {
        PseudoRankingView::RankingData d;
        d.Rank = rank;
        d.Score = pseudoPlayers[i].Score;
        if (const ChallengerProfile* p = pseudoPlayers[i].Profile.get()) {
            d.Name = p->Name;
            d.CountryFlag = p->CountryFlag;
        }
        return d;
    };
    for (int i = std::max(0, r - 10); i < r; ++i) rows.push_back(row(i, i + 1));
    PseudoRankingView::RankingData you;
    you.IsPlayer = true;
    you.Rank = r + 1;
    // Positive when places were gained: from 20 to 12 gives 8.
    you.AdditionalRank = beforePlayerRank - r;
    you.Score = playerScore;
    you.Name = "You";
    rows.push_back(you);
    // One is added because ranks start at 1, and one more for the place the player takes.
    for (int i = r; i < std::min(r + 10, n); ++i) rows.push_back(row(i, i + 2));
    return rows;
}

void PseudoRankingService::ShowPseudoRanking(Main& main, std::int32_t playerScore, std::int32_t playerRank,
                                             std::int32_t beforePlayerRank) {
    auto rows = BuildRanking(playerScore, playerRank, beforePlayerRank);
    ViewRoot* root = viewRoot.Get();
    PseudoRankingView* v = root ? root->Load<PseudoRankingView>() : nullptr;
    // Stored even when null, so that ShowingRankingView reports false after a failed load.
    view = v;
    if (v) v->ManualStart(main, rows);
}

void PseudoRankingService::ManualUpdate(float deltaTime) {
    if (PseudoRankingView* v = view.Get()) v->ManualUpdate(deltaTime);
}

}  // namespace game
