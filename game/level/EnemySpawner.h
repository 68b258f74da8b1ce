#pragma once
// Spawn point of one enemy in a level template; its pose places the enemy.
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/progression/SkinTable.h"

#include <string>
#include <vector>

namespace game {

/// Where and which enemy a level spawns.
class EnemySpawner final : public engine::Component {
    ZB_COMPONENT(EnemySpawner)
public:
    /// Enemy template name under "Enemies/".
    std::string prefabName = "Enemy";
    /// Skins of a challenger spawned here; empty draws random ones.
    std::vector<SkinData> skinsOverride;

    void Reflect(engine::FieldList& f) override {
        f("prefabName", prefabName);
        f("skinsOverride", skinsOverride);
    }

    /// Enemy template name under "Enemies/".
    const std::string& PrefabName() const { return prefabName; }
    /// Skins of a challenger spawned here; empty draws random ones.
    const std::vector<SkinData>& SkinsOverride() const { return skinsOverride; }
};

}  // namespace game
