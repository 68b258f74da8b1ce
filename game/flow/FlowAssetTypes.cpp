#include "game/flow/FlowAssetTypes.h"

#include "engine/resources/Resources.h"
#include "game/flow/LevelTable.h"

namespace game {

void RegisterFlowAssetTypes() { engine::Resources::RegisterAssetType<LevelTable>("LevelTable"); }

}  // namespace game
