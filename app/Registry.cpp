#include "app/Registry.h"

#include "app/SimContent.h"
#include "game/flow/FlowAssetTypes.h"
#include "services/sound/SoundTable.h"

namespace app {

void RegisterAllTypes() {
    RegisterSimContent();
    game::RegisterFlowAssetTypes();
    game::RegisterSoundAssetTypes();
}

}  // namespace app
