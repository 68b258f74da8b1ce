#pragma once
// Spawn point of the player in a level template; the first one found places the player.
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/progression/SkinTable.h"

#include <string>
#include <vector>

namespace game {

/// Where the player starts, and optionally as whom.
class PlayerSpawner final : public engine::Component {
    ZB_COMPONENT(PlayerSpawner)
public:
    /// Player template name under "Players/" used instead of the driver's; empty for none.
    std::string playerPrefabNameOverride;
    /// Skins used instead of the driver's; empty for none.
    std::vector<SkinData> playerSkinsOverride;

    void Reflect(engine::FieldList& f) override {
        f("playerPrefabNameOverride", playerPrefabNameOverride);
        f("playerSkinsOverride", playerSkinsOverride);
    }

    /// Player template name under "Players/" used instead of the driver's; empty for none.
    const std::string& PlayerPrefabNameOverride() const { return playerPrefabNameOverride; }
    /// Skins used instead of the driver's; empty for none.
    const std::vector<SkinData>& PlayerSkinsOverride() const { return playerSkinsOverride; }
};

}  // namespace game
