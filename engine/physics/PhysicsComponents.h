#pragma once
// Registration of the physics component types, so that templates and AddComponent find them.

namespace engine {

/// Register Rigidbody, the colliders and CharacterJoint with the component registry.
void RegisterPhysicsComponents();

}  // namespace engine
