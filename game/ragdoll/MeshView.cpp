#include "game/ragdoll/MeshView.h"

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

void MeshView::OnCloned(const engine::Component& original) {
    const auto& o = static_cast<const MeshView&>(original);
    mesh_ = o.mesh_;  // meshes are never edited in place, so sharing is safe
    version_ = o.version_ + 1;
}

engine::Mesh MeshView::BuildCapsule() const {
    engine::Mesh m = engine::MeshPrimitives::Capsule(radius, height, roundingHeight, horizontalDivisions,
                                                     roundingDivisions, uRange, vRange, shading);
    if (center != engine::math::Zero) {
        std::vector<engine::Vec3> p = m.Positions();
        for (auto& v : p) v += center;
        m.SetPositions(std::move(p));
        m.RecalculateBounds();
    }
    return m;
}

void MeshView::ManualStart() {
    if (!mesh_) SetSharedMesh(std::make_shared<engine::Mesh>(BuildCapsule()));
    if (engine::MeshCollider* c = meshCollider.Get()) c->SetSharedMesh(mesh_);
}

}  // namespace game
