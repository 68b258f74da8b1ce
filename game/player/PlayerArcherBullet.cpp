/*
 * Ties a projectile to its shooter, whom ManualStart records, and lets OnContact deal damage once
 * to whatever else it touches.
 */
#include "game/player/PlayerArcherBullet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/player/Player.h"

namespace game {

Player* PlayerArcherBullet::Owner() const { return owner.Get(); }

void PlayerArcherBullet::ManualStart(Player* inOwner) {
    owner = inOwner;
    Hold(inOwner ? inOwner->GetGameObject() : nullptr);
}

void PlayerArcherBullet::OnContact(engine::Collider& other) {
    if (done) return;
    const Player* p = other.GetGameObject()->GetComponentInParent<Player>(true);
    // Returns before done is set, so touching the shooter does not use up the hit.
    if (p && p == owner.Get()) return;
    GimmickUtilities::ApplyDamage(other, HitForce());
    done = true;
}

}  // namespace game
