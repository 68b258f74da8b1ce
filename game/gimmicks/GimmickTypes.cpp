#include "game/gimmicks/GimmickTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/gimmicks/ObjectMover.h"

namespace game {

void RegisterGimmickTypes() { engine::ComponentRegistry::Register<ObjectMover>(); }

}  // namespace game
