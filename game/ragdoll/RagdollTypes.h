#pragma once
// Registration of the ragdoll's component types, so that templates can name them.
namespace game {

/// Registers Man, ManPart, MeshView, EyeControl, ManControl0 and the Ground, Laser and Cutter
/// markers with the component registry.
void RegisterRagdollTypes();

}  // namespace game
