/*
 * Enters thirteen gimmick component types in the engine's component registry, then leaves the
 * level objects to RegisterLevelObjectTypes.
 */
#include "game/gimmicks/GimmickTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/gimmicks/Bomb.h"
#include "game/gimmicks/BombCharacter.h"
#include "game/gimmicks/BreakOnHeight.h"
#include "game/gimmicks/Breakable.h"
#include "game/gimmicks/BreakableHangFromCeiling.h"
#include "game/gimmicks/BreakableHealth.h"
#include "game/gimmicks/ExplosionFlash.h"
#include "game/gimmicks/Gimmick.h"
#include "game/gimmicks/KnockbackForce.h"
#include "game/gimmicks/KrelbyBreakable.h"
#include "game/gimmicks/LevelObjectTypes.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/gimmicks/SoundPlayer.h"
#include "game/gimmicks/TriggerBombExplosion.h"

namespace game {

void RegisterGimmickTypes() {
    // Each type is passed as a template argument, so its header is included above; a new type
    // needs both the include and a line here.
    engine::ComponentRegistry::Register<Gimmick>();
    engine::ComponentRegistry::Register<SoundPlayer>();
    engine::ComponentRegistry::Register<ObjectMover>();
    engine::ComponentRegistry::Register<Bomb>();
    engine::ComponentRegistry::Register<BombCharacter>();
    engine::ComponentRegistry::Register<TriggerBombExplosion>();
    engine::ComponentRegistry::Register<KnockbackForce>();
    engine::ComponentRegistry::Register<ExplosionFlash>();
    engine::ComponentRegistry::Register<Breakable>();
    engine::ComponentRegistry::Register<KrelbyBreakable>();
    engine::ComponentRegistry::Register<BreakableHealth>();
    engine::ComponentRegistry::Register<BreakOnHeight>();
    engine::ComponentRegistry::Register<BreakableHangFromCeiling>();
    // One call to RegisterGimmickTypes thus covers both groups. Buoyancy, FallingPlatform and
    // ForceField are not in the list above, so look beyond it for types of that kind.
    RegisterLevelObjectTypes();
}

}  // namespace game
