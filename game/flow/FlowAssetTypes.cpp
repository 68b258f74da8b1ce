/*
 * Ties the "$type" names of two tables to their classes, so that the resource loader can build
 * them.
 */
#include "game/flow/FlowAssetTypes.h"

#include "engine/resources/Resources.h"
#include "game/flow/LevelTable.h"
#include "game/progression/ChallengerProfileTable.h"

namespace game {

void RegisterFlowAssetTypes() {
    engine::Resources::RegisterAssetType<LevelTable>("LevelTable");
    engine::Resources::RegisterAssetType<ChallengerProfileTable>("ChallengerProfileTable");
}

}  // namespace game
