#pragma once
// The ranking shown after a ranking level: the table around the player, the player's row with
// the places gained, a window that scales open and shut.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace game {

class Main;
class PseudoRankingTableElement;

/// The ranking view.
class PseudoRankingView final : public engine::Component {
    ZB_COMPONENT(PseudoRankingView)
public:
    /// One row.
    struct RankingData {
        /// The player's own row.
        bool IsPlayer = false;
        /// Rank as shown, from 1.
        std::int32_t Rank = 0;
        /// Places gained.
        std::int32_t AdditionalRank = 0;
        /// Display name.
        std::string Name;
        /// Score.
        std::int32_t Score = 0;
        /// Flag sprite path; empty for none.
        std::string CountryFlag;
    };
    /// The running scale animation of the window.
    struct WindowAnimationState {
        engine::Vec3 StartScale{1, 0, 1};
        engine::Vec3 TargetScale{1, 1, 1};
        float ElapsedTime = 0;
        float Duration = 0;
        /// Destroy the view when it ends.
        bool CloseRequest = false;
    };

    /// The panel that scales open and shut.
    engine::Ref<engine::RectTransform> window;
    /// The scrolling list and its content.
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> contentRoot;
    /// Both close the view.
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> background;
    /// Row templates for others and for the player (inactive children of the view).
    engine::Ref<PseudoRankingTableElement> elementPrefab;
    engine::Ref<PseudoRankingTableElement> playerElementPrefab;
    /// Height of a row in canvas units.
    float rowHeight = 120;

    void Reflect(engine::FieldList& f) override;

    /// Build the rows and open.
    void ManualStart(Main& main, const std::vector<RankingData>& ranking);
    /// Pulse the player's badge, run the window animation and keep the player's row centred.
    void ManualUpdate(float deltaTime);
    /// Close (ignored while the window animates).
    void OnClose();
    /// Whether the window animates.
    bool IsAnimating() const { return windowAnimationState.has_value(); }
    /// The rows shown.
    const std::vector<RankingData>& Ranking() const { return ranking; }
    /// The player's row element, or null.
    PseudoRankingTableElement* PlayerElement() const { return playerElement.Get(); }

private:
    void CenterPlayerRow();
    engine::Ref<Main> main;
    std::vector<RankingData> ranking;
    engine::Ref<PseudoRankingTableElement> playerElement;
    std::optional<WindowAnimationState> windowAnimationState;
};

}  // namespace game
