#pragma once
// The drawn mesh of a body part, kept as plain data: the mesh and one material per sub-mesh.
// Parts get a generated capsule from the authored settings here; a cut replaces the mesh with
// the kept half (cut faces in sub-mesh 1) and the materials with [body, cut face].
// The engine draws it through a MeshFilter and a MeshRenderer on the same object, which this
// view adds when it wakes and keeps in step with its mesh and materials; the engine never needs
// to know the view. Both are plain data, so a headless run keeps them without a GL context.
#include "engine/core/Component.h"
#include "engine/core/FieldList.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"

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
    /// Builds the capsule when no mesh is held yet and adds (or takes over) the object's
    /// MeshFilter and MeshRenderer, set to this view's mesh and materials.
    void Awake() override;

    /// Builds the capsule when no mesh is held yet and hands it to meshCollider.
    void ManualStart();
    /// The mesh drawn (null before ManualStart on a view without mesh).
    const std::shared_ptr<engine::Mesh>& SharedMesh() const { return mesh_; }
    /// Replace the mesh (the drawn one follows).
    void SetSharedMesh(std::shared_ptr<engine::Mesh> mesh);
    /// Number of sub-meshes of the held mesh (0 without one).
    int SubMeshCount() const { return mesh_ ? mesh_->SubMeshCount() : 0; }
    /// Replace the materials (the drawn ones follow; writing `materials` directly does not).
    void SetMaterials(std::vector<std::shared_ptr<engine::Material>> m);
    /// Counter bumped when the mesh changes (a renderer's upload cache can key on it).
    unsigned MeshVersion() const { return version_; }
    /// The capsule of the authored settings, centred on `center`.
    engine::Mesh BuildCapsule() const;

private:
    /// Copies mesh and materials into the drawing components once Awake has made them.
    void SyncRenderer();

    std::shared_ptr<engine::Mesh> mesh_;
    unsigned version_ = 0;
    engine::Ref<engine::MeshFilter> filter_;
    engine::Ref<engine::MeshRenderer> renderer_;
};

}  // namespace game
