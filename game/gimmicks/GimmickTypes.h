#pragma once
// Registration of the gimmicks' component types, so that templates can name them.
namespace game {

/// Registers the gimmick components (Gimmick, SoundPlayer, ObjectMover).
void RegisterGimmickTypes();

}  // namespace game
