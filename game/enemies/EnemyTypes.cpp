#include "game/enemies/EnemyTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/enemies/EnemyNormal.h"

namespace game {

void RegisterEnemyTypes() { engine::ComponentRegistry::Register<EnemyNormal>(); }

}  // namespace game
