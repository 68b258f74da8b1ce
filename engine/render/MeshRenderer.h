#pragma once
// Draws the MeshFilter of its object: sub-mesh i with material i (the last material repeats
// when there are fewer materials than sub-meshes).
#include "engine/core/Component.h"
#include "engine/resources/Material.h"

#include <memory>
#include <vector>

namespace engine {

/// A drawn mesh with one material per sub-mesh.
class MeshRenderer : public Component {
    ZB_COMPONENT(MeshRenderer)
public:
    /// Materials by sub-mesh (a cut part: body, then cut face).
    std::vector<std::shared_ptr<Material>> materials;
    /// Draws into the shadow map.
    bool castShadows = true;
    /// Darkened by shadows of others.
    bool receiveShadows = true;

    void Reflect(FieldList& f) override;

    /// The first material, or null.
    std::shared_ptr<Material> SharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    /// Replace every material with one.
    void SetSharedMaterial(std::shared_ptr<Material> m) { materials.assign(1, std::move(m)); }
    /// The material of a sub-mesh (the last one repeats); null when there are none.
    Material* MaterialFor(int subMesh) const;
};

}  // namespace engine
