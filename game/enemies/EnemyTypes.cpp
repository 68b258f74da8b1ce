/*
 * Enters the enemy component classes and the archer's projectile in the component registry. A new
 * kind needs its own line here, and this must run before any template that names one of these
 * types is loaded.
 */
#include "game/enemies/EnemyTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/enemies/EnemyArcher.h"
#include "game/enemies/EnemyArcherBullet.h"
#include "game/enemies/EnemyChallenger.h"
#include "game/enemies/EnemyNormal.h"
#include "game/enemies/EnemyRandomWalk.h"
#include "game/enemies/EnemyRunaway.h"

namespace game {

void RegisterEnemyTypes() {
    engine::ComponentRegistry::Register<EnemyNormal>();
    engine::ComponentRegistry::Register<EnemyRandomWalk>();
    engine::ComponentRegistry::Register<EnemyRunaway>();
    engine::ComponentRegistry::Register<EnemyArcher>();
    engine::ComponentRegistry::Register<EnemyArcherBullet>();
    engine::ComponentRegistry::Register<EnemyChallenger>();
}

}  // namespace game
