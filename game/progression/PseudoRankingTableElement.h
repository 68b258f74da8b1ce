#pragma once
// One row of the ranking table: rank, places gained (a pulsing badge), name, score and flag.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace game {

/// A ranking row.
class PseudoRankingTableElement final : public engine::Component {
    ZB_COMPONENT(PseudoRankingTableElement)
public:
    /// Rank text.
    engine::Ref<engine::Text> rank;
    /// Places-gained text.
    engine::Ref<engine::Text> additionalRank;
    /// Name text.
    engine::Ref<engine::Text> name;
    /// Score text.
    engine::Ref<engine::Text> score;
    /// The places-gained badge.
    engine::Ref<engine::CanvasGroup> additionalRankCanvasGroup;
    /// Flag image.
    engine::Ref<engine::Image> flag;
    /// Pulse rate of the badge, radians per second.
    float additionalRankAlphaSpeed = 1;

    void Reflect(engine::FieldList& f) override;

    /// Fill the row; the badge shows only for places gained, starting transparent.
    void ManualStart(std::int32_t inRank, std::int32_t inAdditionalRank, const std::string& inName,
                     std::int32_t inScore, const std::string& inFlag);
    /// Pulse the badge.
    void ManualUpdate(float deltaTime);

private:
    float elapsedTime = 0;
};

}  // namespace game
