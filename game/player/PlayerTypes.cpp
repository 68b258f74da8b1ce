/*
 * Registers three player component types with the engine's ComponentRegistry in one call; the
 * includes supply the class definitions used as template arguments.
 */
#include "game/player/PlayerTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/player/EnemyCursorView.h"
#include "game/player/PlayerArcherBullet.h"
#include "game/player/TargetCursor.h"

namespace game {

void RegisterPlayerTypes() {
    engine::ComponentRegistry::Register<PlayerArcherBullet>();
    engine::ComponentRegistry::Register<TargetCursor>();
    engine::ComponentRegistry::Register<EnemyCursorView>();
}

}  // namespace game
