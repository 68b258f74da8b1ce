/*
 * Gives a cloud its random size; Clouds calls UpdateShape once for each cloud it creates and keeps
 * that cloud's drift velocity here.
 */
#include "game/level/Cloud.h"

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace game {

void Cloud::Reflect(engine::FieldList& f) {
    f("sizeMin", sizeMin);
    f("sizeMax", sizeMax);
}

void Cloud::UpdateShape() {
    GetTransform()->SetLocalScale({engine::Random::Range(sizeMin.x, sizeMax.x), engine::Random::Range(sizeMin.y, sizeMax.y),
                                   engine::Random::Range(sizeMin.z, sizeMax.z)});
}

}  // namespace game
