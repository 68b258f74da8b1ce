#pragma once
// The drawn mesh of a body part, kept as plain data: the mesh and one material per sub-mesh.
// Parts get a generated capsule from the authored settings here; a cut replaces the mesh with
// the kept half (cut faces in sub-mesh 1) and the materials with [body, cut face].
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/core/Reflection.h"
#include "engine/physics/MeshCollider.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"

#include <memory>
#include <vector>

namespace game {

/// A body part's mesh and materials, with the capsule it is generated from.
class MeshView final : public engine::Component {
    ZB_COMPONENT(MeshView)
public:
    /// Capsule radius, metres.
    float radius = 0.05f;
    /// Capsule total height along local y, metres.
    float height = 0.3f;
    /// Height of each rounded end (clamped by the generator to half the height).
    float roundingHeight = 0.05f;
    /// Segments around the capsule.
    int horizontalDivisions = 12;
    /// Rings of each rounded end.
    int roundingDivisions = 3;
    /// Texture u range around the capsule.
    engine::Vec2 uRange{0, 1};
    /// Texture v range from bottom to top.
    engine::Vec2 vRange{0, 1};
    /// Smooth or flat normals.
    engine::MeshPrimitives::Shading shading = engine::MeshPrimitives::Shading::Smooth;
    /// Offset of the capsule's centre in the object's local space (a limb hangs below its joint).
    engine::Vec3 center{0, 0, 0};
    /// Collider that gets the generated mesh as its shape; may be absent (then the authored
    /// primitive collider stays).
    engine::Ref<engine::MeshCollider> meshCollider;
    /// Materials by sub-mesh as authored (the part's material choice replaces them at run time).
    std::vector<std::shared_ptr<engine::Material>> materials;

    void Reflect(engine::FieldList& f) override;
    /// Takes the original's current mesh, so that a clone of a cut part is cut further.
    void OnCloned(const engine::Component& original) override;

    /// Builds the capsule when no mesh is held yet and hands it to meshCollider.
    void ManualStart();
    /// The mesh drawn (null before ManualStart on a view without mesh).
    const std::shared_ptr<engine::Mesh>& SharedMesh() const { return mesh_; }
    /// Replace the mesh.
    void SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) { mesh_ = std::move(mesh); ++version_; }
    /// Number of sub-meshes of the held mesh (0 without one).
    int SubMeshCount() const { return mesh_ ? mesh_->SubMeshCount() : 0; }
    /// Replace the materials.
    void SetMaterials(std::vector<std::shared_ptr<engine::Material>> m) { materials = std::move(m); }
    /// Counter bumped when the mesh changes (a renderer's upload cache can key on it).
    unsigned MeshVersion() const { return version_; }
    /// The capsule of the authored settings, centred on `center`.
    engine::Mesh BuildCapsule() const;

private:
    std::shared_ptr<engine::Mesh> mesh_;
    unsigned version_ = 0;
};

}  // namespace game
