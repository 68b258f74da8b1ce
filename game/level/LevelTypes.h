#pragma once
// Registration of the level's component types, so that templates can name them.
namespace game {

/// Registers Level, Field, EnemySpawner, PlayerSpawner and PhantomBlock.
void RegisterLevelTypes();

}  // namespace game
