#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// An oriented box collider.
class BoxCollider final : public Collider {
    ZB_COMPONENT(BoxCollider)
public:
    /// Centre in the object's local space.
    Vec3 center{0, 0, 0};
    /// Full size in the object's local space.
    Vec3 size{1, 1, 1};

    void Reflect(FieldList& f) override;
    bool BuildShape(physics_detail::ShapeBuild& out) const override;

    const Vec3& Center() const { return center; }
    void SetCenter(const Vec3& c) { center = c; Refresh(); }
    const Vec3& Size() const { return size; }
    void SetSize(const Vec3& s) { size = s; Refresh(); }
};

}  // namespace engine
