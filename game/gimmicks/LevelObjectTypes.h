#pragma once
// Registration of the level objects' component types: fields, water, movers, rotators and
// scalers, falling platforms, doors, buttons, portals, the shark and the material animators.
namespace game {

/// Registers the level objects' components (RegisterGimmickTypes calls it).
void RegisterLevelObjectTypes();

}  // namespace game
