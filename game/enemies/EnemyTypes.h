#pragma once
// Registration of the enemies' component types, so that templates can name them.
namespace game {

/// Registers every enemy kind and the archer's projectile.
void RegisterEnemyTypes();

}  // namespace game
