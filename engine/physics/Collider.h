#pragma once
// Base of every collider. A collider joins the compound shape of the nearest enabled rigid body
// on its object or above it; with none it is static. Triggers report overlaps and push nothing.
#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/physics/PhysicsMaterial.h"

#include <vector>

namespace engine {

class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderRec;
struct ShapeBuild;
}  // namespace physics_detail

class Collider : public Component {
public:
    /// Reports overlaps instead of colliding.
    bool isTrigger = false;
    /// Friction and bounciness of the surface.
    PhysicsMaterial material;

    void Reflect(FieldList& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// Trigger flag; changing it rebuilds the collider's shape in the world.
    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool trigger);
    /// The rigid body this collider moves with, or null when static.
    Rigidbody* AttachedRigidbody() const;
    /// World axis-aligned box around the collider as placed in the world (empty when absent).
    engine::Bounds Bounds() const;
    /// Rebuild the shape after authored fields were changed at run time.
    void Refresh();
    /// True while the collider is part of a physics world.
    bool IsInWorld() const { return rec_ != nullptr; }

    /// Builds the shape of this collider, scaled by its object's world scale (engine internal).
    virtual bool BuildShape(physics_detail::ShapeBuild& out) const = 0;
    /// Colliders this one never touches (engine internal).
    const std::vector<Ref<Collider>>& IgnoredColliders() const { return ignored_; }

private:
    friend class PhysicsWorld;
    friend class Physics;
    friend struct physics_detail::ColliderRec;
    physics_detail::ColliderRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    std::vector<Ref<Collider>> ignored_;  // pairs that never touch (Physics::IgnoreCollision)
};

}  // namespace engine
