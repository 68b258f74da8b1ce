#pragma once
// Registration of the level's component types, so that templates can name them.
namespace game {

/// Registers Level, Field, EnemySpawner, PlayerSpawner, the phantom blocks and the scenery.
void RegisterLevelTypes();

}  // namespace game
