#pragma once
// Interface for components that want contact messages of their object's colliders.
#include "engine/physics/Collision.h"

namespace engine {

/// Implemented by components. Messages reach every live component that implements it on the
/// collider's own object and on the object of the collider's rigid body, after the step in which
/// the contact began or ended. A handler may destroy or deactivate objects, its own included.
class ICollisionReceiver {
public:
    virtual ~ICollisionReceiver() = default;
    /// A collider of this object (or of this body) started touching another solid collider.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    /// A collider of this object (or body) and a trigger started to overlap; other is the far side.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    /// That overlap ended, or one of the two colliders left the world.
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace engine
