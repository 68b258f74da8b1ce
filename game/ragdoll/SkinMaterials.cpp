/*
 * Fills both output pointers through the resource loader, using paths built from the skin's
 * material name, and derives a darker material from an existing one.
 */
#include "game/ragdoll/SkinMaterials.h"

#include "engine/resources/Resources.h"

namespace game {

void LoadMaterials(const SkinData& skin, std::shared_ptr<engine::Material>& outSkinMaterial,
                   std::shared_ptr<engine::Material>& outSkinDeadMaterial) {
    outSkinMaterial = engine::Resources::Load<engine::Material>("Skins/" + skin.MaterialName());
    outSkinDeadMaterial = engine::Resources::Load<engine::Material>("Skins/" + skin.MaterialName() + "_Dead");
}

std::shared_ptr<engine::Material> DarkenedCopy(const engine::Material& material, float factor) {
    auto copy = material.Copy();
    // Only the copy is tinted, so whatever else uses the source keeps its colour.
    copy->SetColor(material.GetColor() * factor);
    return copy;
}

}  // namespace game
