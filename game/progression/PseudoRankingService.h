#pragma once
// The pseudo ranking: a crowd of generated players drawn once per run, the player's rank among
// them for a score, the score after a win, the opponent of a challenger level, and the ranking
// view after a ranking level. Nothing is online; only the player's score is stored.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/MainSeams.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/PseudoRankingView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace game {

class ViewRoot;

/// The crowd and its arithmetic; a scene component of the main scene.
class PseudoRankingService final : public engine::Component, public IPseudoRankingService {
    ZB_COMPONENT(PseudoRankingService)
public:
    void ManualStart(ViewRoot* viewRoot, const ChallengerProfileTable& profiles, std::int32_t playersCount,
                     std::int32_t initialPlayerScore) override;
    void ManualUpdate(float deltaTime) override;
    bool Enabled() const override { return enable; }
    std::optional<PseudoPlayer> Matching() override;
    PseudoPlayer RandomPlayer() override;
    std::int32_t CalcPlayerRank(std::int32_t score) override;
    std::int32_t CalcWinnerScore(std::int32_t score) override;
    void ShowPseudoRanking(Main& main, std::int32_t playerScore, std::int32_t playerRank,
                           std::int32_t beforePlayerRank) override;
    bool IsShowingRanking() const override { return ShowingRankingView(); }

    /// Whether the ranking view is open.
    bool ShowingRankingView() const { return static_cast<bool>(view); }
    /// Sorts the crowd by score, highest first.
    void PostProcess();
    /// The crowd, highest score first.
    const std::vector<PseudoPlayer>& PseudoPlayers() const { return pseudoPlayers; }
    /// Replace the crowd (tools and tests); sorted and enabled as after ManualStart.
    void SetPseudoPlayers(std::vector<PseudoPlayer> players);
    /// The rows of the ranking view for the player at rank r (0-based count of those above).
    std::vector<PseudoRankingView::RankingData> BuildRanking(std::int32_t playerScore, std::int32_t playerRank,
                                                             std::int32_t beforePlayerRank) const;
    /// A profile drawn from the table's pools; warnOnce is set when a broken number range was met.
    static ChallengerProfile GetRandomProfile(const ChallengerProfileTable& table, bool& warnedNumberRange);

private:
    bool enable = false;
    engine::Ref<ViewRoot> viewRoot;
    engine::Ref<PseudoRankingView> view;
    std::vector<PseudoPlayer> pseudoPlayers;
    engine::Ref<const ChallengerProfileTable> profileTable;
    bool warnedNumberRange = false;
};

}  // namespace game
