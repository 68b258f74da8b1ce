#pragma once
// Registration of the ragdoll's component types, so that templates can name them.
namespace game {

/// Registers Man, ManPart, MeshView, EyeControl, ManControl0, the Ground, Laser and Cutter
/// markers, and the MeshFilter and MeshRenderer that MeshView draws through.
void RegisterRagdollTypes();

}  // namespace game
