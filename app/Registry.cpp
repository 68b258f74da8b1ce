#include "app/Registry.h"

#include "app/SimContent.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/flow/FlowAssetTypes.h"
#include "services/sound/SoundTable.h"

namespace app {

void RegisterAllTypes() {
    engine::RegisterPhysicsComponents();
    RegisterSimContent();
    game::RegisterFlowAssetTypes();
    game::RegisterSoundAssetTypes();
}

}  // namespace app
