#pragma once
// Loading the materials of a skin catalogue entry, and the darkened look of a dead part when a
// skin has no dead material of its own.
#include "engine/resources/Material.h"
#include "game/progression/SkinTable.h"

#include <memory>

namespace game {

/// Loads "Skins/<materialName>" and "Skins/<materialName>_Dead"; either may come back null.
void LoadMaterials(const SkinData& skin, std::shared_ptr<engine::Material>& outSkinMaterial,
                   std::shared_ptr<engine::Material>& outSkinDeadMaterial);
/// A new copy of material whose colour is multiplied by factor in all four channels.
std::shared_ptr<engine::Material> DarkenedCopy(const engine::Material& material, float factor);

}  // namespace game
