/*
 * Wraps each reported touch in arguments held on the stack for the onHit call.
 */
#include "game/gimmicks/Gimmick.h"

namespace game {

void Gimmick::Reflect(engine::FieldList& f) { f("onHit", onHit); }

void Gimmick::OnHitMan(ManControl& attacker, const engine::Vec3& velocity) {
    const GimmickEventArgs args{this, &attacker, velocity};
    onHit.Emit(args);
}

}  // namespace game
