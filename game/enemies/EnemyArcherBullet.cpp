/*
 * Ties a projectile to the enemy holding it and settles its contacts. OnContact passes over what
 * must not be hit, deals the damage once and sets done, which silences later contacts.
 */
#include "game/enemies/EnemyArcherBullet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Enemy.h"
#include "game/gimmicks/GimmickUtilities.h"

namespace game {

Enemy* EnemyArcherBullet::Owner() const { return owner.Get(); }

void EnemyArcherBullet::ManualStart(Enemy* inOwner) {
    owner = inOwner;
    Hold(inOwner ? inOwner->GetGameObject() : nullptr);
}

void EnemyArcherBullet::OnContact(engine::Collider& other) {
    if (done) return;
    const engine::GameObject* go = other.GetGameObject();
    if (const Enemy* e = go->GetComponentInParent<Enemy>(true)) {
        const Enemy* mine = owner.Get();
        // The owner is matched by id through the parents, so touching its own limbs doesn't use up
        // the shot.
        if ((mine && e->Id() == mine->Id()) || e->IsDead()) return;
    } else if (go->GetComponentInParent<EnemyArcherBullet>(true)) {
        return;
    }
    bool ignorePlayer = false;
    GimmickUtilities::ApplyDamageInner(other, HitForce(), ignorePlayer, nullptr, nullptr);
    done = true;
}

}  // namespace game
