#pragma once
// What a collision receiver is told when two colliders start touching.
#include "engine/core/Math.h"

#include <span>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

/// One point of a contact, seen from the receiving side.
struct ContactPoint {
    /// World position, midway between the two surfaces.
    Vec3 point{0, 0, 0};
    /// Unit world normal pointing from the other collider towards this one.
    Vec3 normal{0, 0, 0};
    /// Signed distance between the surfaces (negative when they overlap).
    float separation = 0;
    /// The receiving side's collider.
    Collider* thisCollider = nullptr;
    /// The other side's collider.
    Collider* otherCollider = nullptr;
};

/// A collision as one side sees it. Valid only during the call that receives it.
struct Collision {
    /// The other collider.
    Collider* collider = nullptr;
    /// The rigid body of the other collider, or null when it is static.
    Rigidbody* rigidbody = nullptr;
    /// The object of the other collider.
    GameObject* gameObject = nullptr;
    /// The receiving side's own collider.
    Collider* thisCollider = nullptr;
    /// Velocity of the other side minus this side's at the first contact point, as the two
    /// bodies moved when the step began (before the solver separated them).
    Vec3 relativeVelocity{0, 0, 0};
    /// The contact points of this pair in the step the contact began.
    std::span<const ContactPoint> contacts;

    /// Number of contact points.
    int ContactCount() const { return static_cast<int>(contacts.size()); }
    /// One contact point; index must be below ContactCount().
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine
