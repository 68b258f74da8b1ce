/*
 * Enters nine component classes, from the level itself to its phantom blocks and scenery, in the
 * engine's component registry through a single call. That call has to come before a template
 * naming one of them is loaded, since the registry is what resolves such names.
 */
#include "game/level/LevelTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/level/BumpySurface.h"
#include "game/level/Cloud.h"
#include "game/level/Clouds.h"
#include "game/level/EnemySpawner.h"
#include "game/level/Field.h"
#include "game/level/Level.h"
#include "game/level/PhantomBlock.h"
#include "game/level/PhantomBlockSpawner.h"
#include "game/level/PlayerSpawner.h"

namespace game {

void RegisterLevelTypes() {
    engine::ComponentRegistry::Register<Level>();
    engine::ComponentRegistry::Register<Field>();
    engine::ComponentRegistry::Register<EnemySpawner>();
    engine::ComponentRegistry::Register<PlayerSpawner>();
    engine::ComponentRegistry::Register<PhantomBlock>();
    engine::ComponentRegistry::Register<PhantomBlockSpawner>();
    engine::ComponentRegistry::Register<Clouds>();
    engine::ComponentRegistry::Register<Cloud>();
    engine::ComponentRegistry::Register<BumpySurface>();
}

}  // namespace game
