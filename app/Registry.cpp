/*
 * Fills the engine's type registries in one pass, engine modules first, then the game's, then the
 * app's own simulation content. Most modules bring a function that registers their whole group,
 * and a few single components are registered here directly. Nothing is returned or kept here, so
 * the effect lies wholly in the registries, and the call belongs before the first load of a
 * template or data file.
 */
#include "app/Registry.h"

#include "app/SimContent.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiLayout.h"
#include "game/enemies/EnemyTypes.h"
#include "game/flow/FlowAssetTypes.h"
#include "game/flow/LevelComplete.h"
#include "game/flow/LevelFailedBanner.h"
#include "game/flow/Main.h"
#include "game/gimmicks/GimmickTypes.h"
#include "game/level/LevelTypes.h"
#include "game/player/FullScreenInputHandler.h"
#include "game/player/Player.h"
#include "game/player/PlayerTypes.h"
#include "game/progression/ProgressionTypes.h"
#include "game/ragdoll/RagdollTypes.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundTable.h"

namespace app {

void RegisterAllTypes() {
    // Render and UI components are plain data until a renderer draws them, so the headless
    // runner loads the same templates as the game.
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    game::RegisterFlowAssetTypes();
    game::RegisterSoundAssetTypes();
    Quarn::Vimmo::RegisterFrameworkAssetTypes();
    game::RegisterRagdollTypes();
    // Components registered one at a time, next to the group functions. A new component needs a
    // line here or a place in one of those groups before a template can name it.
    engine::ComponentRegistry::Register<game::FullScreenInputHandler>();
    engine::ComponentRegistry::Register<game::Player>();
    game::RegisterPlayerTypes();
    engine::ComponentRegistry::Register<game::Main>();
    engine::ComponentRegistry::Register<game::LevelComplete>();
    engine::ComponentRegistry::Register<game::LevelFailedBanner>();
    game::RegisterLevelTypes();
    game::RegisterEnemyTypes();
    game::RegisterGimmickTypes();
    game::RegisterProgressionTypes();
    RegisterSimContent();
}

}  // namespace app
