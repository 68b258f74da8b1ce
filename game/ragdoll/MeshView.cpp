/*
 * Holds a shared mesh and a material list, generates a capsule when no mesh is held, and mirrors
 * both into the MeshFilter and MeshRenderer of the same object. Awake finds or adds those two
 * components; until then SyncRenderer has nothing to write to. Later changes go through the
 * setters, which end in SyncRenderer, while meshCollider is given the mesh only by ManualStart.
 */
#include "game/ragdoll/MeshView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/resources/AssetField.h"

namespace game {

void MeshView::Reflect(engine::FieldList& f) {
    f("radius", radius);
    f("height", height);
    f("roundingHeight", roundingHeight);
    f("horizontalDivisions", horizontalDivisions);
    f("roundingDivisions", roundingDivisions);
    f("uRange", uRange);
    f("vRange", vRange);
    f("shading", shading);
    f("center", center);
    f("meshCollider", meshCollider);
    f("materials", materials);
}

// With mesh_ set here, a later Awake or ManualStart skips the capsule and keeps the original's
// shape.
void MeshView::OnCloned(const engine::Component& original) {
    const auto& o = static_cast<const MeshView&>(original);
    mesh_ = o.mesh_;  // meshes are never edited in place, so sharing is safe
    version_ = o.version_ + 1;
}

engine::Mesh MeshView::BuildCapsule() const {
    engine::Mesh m = engine::MeshPrimitives::Capsule(radius, height, roundingHeight, horizontalDivisions,
                                                     roundingDivisions, uRange, vRange, shading);
    // The offset is baked into the vertices, so the bounds must be recomputed, while normals stay
    // valid under a pure shift.
    if (center != engine::math::Zero) {
        std::vector<engine::Vec3> p = m.Positions();
        for (auto& v : p) v += center;
        m.SetPositions(std::move(p));
        m.RecalculateBounds();
    }
    return m;
}

void MeshView::Awake() {
    // Built here rather than in ManualStart so that views nobody starts (the eye whites) are
    // drawn too.
    if (!mesh_) mesh_ = std::make_shared<engine::Mesh>(BuildCapsule());
    engine::GameObject* g = GetGameObject();
    // A clone of a live part already carries both; a template's view gets them here.
    filter_ = g->GetComponent<engine::MeshFilter>();
    if (!filter_) filter_ = g->AddComponent<engine::MeshFilter>();
    renderer_ = g->GetComponent<engine::MeshRenderer>();
    if (!renderer_) renderer_ = g->AddComponent<engine::MeshRenderer>();
    SyncRenderer();
}

void MeshView::ManualStart() {
    if (!mesh_) SetSharedMesh(std::make_shared<engine::Mesh>(BuildCapsule()));
    if (engine::MeshCollider* c = meshCollider.Get()) c->SetSharedMesh(mesh_);
}

void MeshView::SetSharedMesh(std::shared_ptr<engine::Mesh> mesh) {
    mesh_ = std::move(mesh);
    ++version_;
    SyncRenderer();
}

void MeshView::SetMaterials(std::vector<std::shared_ptr<engine::Material>> m) {
    materials = std::move(m);
    SyncRenderer();
}

void MeshView::SyncRenderer() {
    // Comparing pointers is enough because a changed mesh arrives as a new object; the material
    // list is copied on every call.
    if (engine::MeshFilter* f = filter_.Get())
        if (f->SharedMesh() != mesh_) f->SetSharedMesh(mesh_);
    if (engine::MeshRenderer* r = renderer_.Get()) r->materials = materials;
}

}  // namespace game
