/*
 * Passes a button press on to the target bomb; the handle is resolved at each press rather than
 * kept as a pointer.
 */
#include "game/gimmicks/TriggerBombExplosion.h"

#include "engine/core/Reflection.h"
#include "game/gimmicks/Bomb.h"

namespace game {

void TriggerBombExplosion::Reflect(engine::FieldList& f) {
    f("targetBomb", targetBomb);
    f.Handler("OnButtonPressed", &TriggerBombExplosion::OnButtonPressed);
}

void TriggerBombExplosion::OnButtonPressed() {
    if (Bomb* bomb = targetBomb.Get()) bomb->Explode();
}

}  // namespace game
