#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A sphere collider; a non-uniform scale takes its largest axis.
class SphereCollider final : public Collider {
    ZB_COMPONENT(SphereCollider)
public:
    /// Centre in the object's local space.
    Vec3 center{0, 0, 0};
    /// Radius in the object's local space.
    float radius = 0.5f;

    void Reflect(FieldList& f) override;
    bool BuildShape(physics_detail::ShapeBuild& out) const override;

    const Vec3& Center() const { return center; }
    void SetCenter(const Vec3& c) { center = c; Refresh(); }
    float Radius() const { return radius; }
    void SetRadius(float r) { radius = r; Refresh(); }
};

}  // namespace engine
