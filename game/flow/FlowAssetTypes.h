#pragma once
// Registration of the game flow's data asset types under their "$type" names.

namespace game {

/// Register the game flow's data assets ("LevelTable", "ChallengerProfileTable") with the
/// resource loader. Call once at start-up, before anything loads assets by "$type".
void RegisterFlowAssetTypes();

}  // namespace game
