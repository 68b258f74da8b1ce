/*
 * Makes the progression tables and view components known to the engine's two registries, one for
 * assets and one for components. It is a single function without state of its own, and it has to
 * run before anything looks these types up in the registries.
 */
#include "game/progression/ProgressionTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"
#include "game/progression/AvatarGaugeView.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/BattleTopView.h"
#include "game/progression/PseudoRankingService.h"
#include "game/progression/PseudoRankingTableElement.h"
#include "game/progression/PseudoRankingView.h"
#include "game/progression/SkinGetChanceView.h"
#include "game/progression/SkinGetView.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/SkinTable.h"
#include "game/progression/SkinView.h"
#include "game/progression/VersusDynamicView.h"
#include "game/progression/VersusView.h"
#include "game/progression/ViewRoot.h"
#include "game/progression/ViewTable.h"
#include "game/progression/Window.h"

namespace game {

void RegisterProgressionTypes() {
    using engine::ComponentRegistry;
    // Asset types are registered under a string that is independent of the class name, so renaming
    // a class leaves the registered name unchanged.
    engine::Resources::RegisterAssetType<SkinTable>("SkinTable");
    engine::Resources::RegisterAssetType<AvatarTable>("AvatarTable");
    engine::Resources::RegisterAssetType<ViewTable>("ViewTable");
    // Components are registered by type alone, without a name given here. A new component of this
    // group needs a line of its own.
    ComponentRegistry::Register<ViewRoot>();
    ComponentRegistry::Register<Window>();
    ComponentRegistry::Register<SkinPreviewCaptureService>();
    ComponentRegistry::Register<PseudoRankingService>();
    ComponentRegistry::Register<PseudoRankingView>();
    ComponentRegistry::Register<PseudoRankingTableElement>();
    ComponentRegistry::Register<BattleTopView>();
    ComponentRegistry::Register<VersusView>();
    ComponentRegistry::Register<VersusDynamicView>();
    ComponentRegistry::Register<AvatarGaugeView>();
    ComponentRegistry::Register<SkinGetChanceView>();
    // This button, like the four SkinView buttons below, has no include named after it; the
    // headers above bring in its declaration.
    ComponentRegistry::Register<SkinGetChanceButton>();
    ComponentRegistry::Register<SkinGetView>();
    ComponentRegistry::Register<SkinView>();
    ComponentRegistry::Register<SkinViewTabButton>();
    ComponentRegistry::Register<SkinViewAvatarTabButton>();
    ComponentRegistry::Register<SkinViewContentButton>();
    ComponentRegistry::Register<SkinViewAvatarContentButton>();
}

}  // namespace game
