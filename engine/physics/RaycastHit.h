#pragma once
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

/// One hit of a ray or sphere cast. The collider pointer is valid until an object is destroyed.
struct RaycastHit {
    /// The collider hit.
    Collider* collider = nullptr;
    /// World point of the hit (zero for a sphere cast that starts overlapping the collider).
    Vec3 point{0, 0, 0};
    /// World surface normal at the hit (against the cast direction for a starting overlap).
    Vec3 normal{0, 0, 0};
    /// Distance along the cast from its origin.
    float distance = 0;
    /// Triangle of a triangle-mesh collider, else -1.
    int triangleIndex = -1;

    /// The rigid body of the collider hit, or null when it is static.
    Rigidbody* GetRigidbody() const;
};

}  // namespace engine
