/*
 * Enters the level object components in the engine's component registry, which creates components
 * from their type names, as KrelbyBreakable does for its fragments.
 */
#include "game/gimmicks/LevelObjectTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/gimmicks/Buoyancy.h"
#include "game/gimmicks/FallingPlatform.h"
#include "game/gimmicks/ForceField.h"
#include "game/gimmicks/GravityField.h"
#include "game/gimmicks/MaterialAnimator.h"
#include "game/gimmicks/MovingDoor.h"
#include "game/gimmicks/Portal.h"
#include "game/gimmicks/PressableButton.h"
#include "game/gimmicks/Rotator.h"
#include "game/gimmicks/Scaler.h"
#include "game/gimmicks/Shark.h"
#include "game/gimmicks/TextureAnimator.h"

namespace game {

// Must run before anything asks the registry for one of these types by name. A new level object
// component needs its header included above, because Register is instantiated with the type
// itself, and a line in this list, which is kept in alphabetical order.
void RegisterLevelObjectTypes() {
    engine::ComponentRegistry::Register<Buoyancy>();
    engine::ComponentRegistry::Register<FallingPlatform>();
    engine::ComponentRegistry::Register<ForceField>();
    engine::ComponentRegistry::Register<GravityField>();
    engine::ComponentRegistry::Register<MaterialAnimator>();
    engine::ComponentRegistry::Register<MovingDoor>();
    engine::ComponentRegistry::Register<Portal>();
    engine::ComponentRegistry::Register<PressableButton>();
    engine::ComponentRegistry::Register<Rotator>();
    engine::ComponentRegistry::Register<Scaler>();
    engine::ComponentRegistry::Register<Shark>();
    engine::ComponentRegistry::Register<TextureAnimator>();
}

}  // namespace game
