#pragma once
#include "engine/physics/Collider.h"

#include <memory>

namespace engine {

/// A collider made from a mesh: its convex hull when convex is set (what a rigid body may carry),
/// else the triangles themselves (static colliders only, like bumpy ground).
class MeshCollider final : public Collider {
    ZB_COMPONENT(MeshCollider)
public:
    /// Use the mesh's convex hull instead of its triangles.
    bool convex = false;

    void Reflect(FieldList& f) override;
    void OnCloned(const Component& original) override;
    bool BuildShape(physics_detail::ShapeBuild& out) const override;

    bool Convex() const { return convex; }
    void SetConvex(bool c) { convex = c; Refresh(); }
    /// The mesh the shape is built from (shared, never written by physics).
    const std::shared_ptr<const engine::Mesh>& SharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<const engine::Mesh> mesh) { mesh_ = std::move(mesh); Refresh(); }

    /// Vertices of the hull of the last convex build, in the object's frame with its scale
    /// applied (tests, debug drawing).
    const std::vector<Vec3>& HullVertices() const { return hullVertices_; }

private:
    std::shared_ptr<const engine::Mesh> mesh_;
    mutable std::vector<Vec3> hullVertices_;
};

}  // namespace engine
