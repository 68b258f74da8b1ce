#pragma once
// Registration of the gimmicks' component types, so that templates can name them.
namespace game {

/// Registers the gimmick components (the framework, bombs, bumpers, breakables, movers).
void RegisterGimmickTypes();

}  // namespace game
