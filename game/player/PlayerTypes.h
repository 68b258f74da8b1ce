#pragma once
// Registration of the player subsystem's component types that templates name (the Player itself
// is registered by its users).
namespace game {

/// Registers PlayerArcherBullet, TargetCursor and EnemyCursorView.
void RegisterPlayerTypes();

}  // namespace game
