#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A capsule collider: a cylinder with half-sphere ends along one local axis.
class CapsuleCollider final : public Collider {
    ZB_COMPONENT(CapsuleCollider)
public:
    /// The local axis the capsule runs along.
    enum class Direction { X = 0, Y = 1, Z = 2 };

    /// Centre in the object's local space.
    Vec3 center{0, 0, 0};
    /// Radius of the ends and the cylinder.
    float radius = 0.5f;
    /// Total length including both ends (at least twice the radius counts).
    float height = 2.0f;
    /// Axis of the capsule.
    Direction direction = Direction::Y;

    void Reflect(FieldList& f) override;
    bool BuildShape(physics_detail::ShapeBuild& out) const override;

    const Vec3& Center() const { return center; }
    void SetCenter(const Vec3& c) { center = c; Refresh(); }
    float Radius() const { return radius; }
    void SetRadius(float r) { radius = r; Refresh(); }
    float Height() const { return height; }
    void SetHeight(float h) { height = h; Refresh(); }
};

}  // namespace engine
