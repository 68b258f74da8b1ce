#include "game/gimmicks/GimmickTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/gimmicks/Gimmick.h"
#include "game/gimmicks/LevelObjectTypes.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/gimmicks/SoundPlayer.h"

namespace game {

void RegisterGimmickTypes() {
    engine::ComponentRegistry::Register<Gimmick>();
    engine::ComponentRegistry::Register<SoundPlayer>();
    engine::ComponentRegistry::Register<ObjectMover>();
    RegisterLevelObjectTypes();
}

}  // namespace game
