#pragma once
// Holds the mesh an object draws. The mesh is either set by code (cut pieces, MeshView) or
// generated from the authored primitive description when the component wakes.
#include "engine/core/Component.h"
#include "engine/core/Mesh.h"

#include <memory>
#include <string>

namespace engine {

/// The mesh of an object, shared between clones until one is given a new mesh.
class MeshFilter : public Component {
    ZB_COMPONENT(MeshFilter)
public:
    /// Generated shape when no mesh was set: "Box", "Sphere", "Capsule", "Plane" or "" (none).
    std::string primitive;
    /// Box size; the plane uses x and z.
    Vec3 size{1, 1, 1};
    /// Sphere and capsule radius.
    float radius = 0.5f;
    /// Capsule total height.
    float height = 2.0f;
    /// Capsule rounding height of each end.
    float roundingHeight = 0.5f;
    /// Segments around (sphere longitude, capsule horizontal) and of the plane.
    int segments = 24;
    /// Sphere latitude segments, capsule rounding rings.
    int rings = 8;

    void Reflect(FieldList& f) override;
    void Awake() override;
    void OnCloned(const Component& original) override;

    /// The mesh drawn, or null.
    const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
    /// Replace the mesh (the renderer uploads it again).
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); ++version_; }
    /// Tell the renderer that the mesh's arrays changed in place.
    void MarkMeshChanged() { ++version_; }
    /// Counter bumped whenever the mesh changes; the renderer's upload cache keys on it.
    unsigned MeshVersion() const { return version_; }
    /// Build the authored primitive now (Awake does it when no mesh was set).
    void BuildPrimitive();

private:
    std::shared_ptr<Mesh> mesh_;
    unsigned version_ = 0;
};

}  // namespace engine
