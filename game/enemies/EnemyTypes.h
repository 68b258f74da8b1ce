#pragma once
// Registration of the enemies' component types, so that templates can name them.
namespace game {

/// Registers EnemyNormal.
void RegisterEnemyTypes();

}  // namespace game
