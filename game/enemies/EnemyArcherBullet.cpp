#include "game/enemies/EnemyArcherBullet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Enemy.h"
#include "game/gimmicks/GimmickUtilities.h"

#include <cmath>
#include <vector>

namespace game {

using engine::Vec3;

void EnemyArcherBullet::Reflect(engine::FieldList& f) {
    f("rigidbody", rigidbody);
    f("force", force);
}

Enemy* EnemyArcherBullet::Owner() const { return owner.Get(); }

void EnemyArcherBullet::ManualStart(Enemy* inOwner) {
    owner = inOwner;
    done = false;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->SetUseGravity(false);
    }
    // Held between the hands it would push them apart; the owner's own body is never a target.
    if (inOwner) {
        std::vector<engine::Collider*> mine, theirs;
        GetGameObject()->GetComponentsInChildren(mine, true);
        inOwner->GetGameObject()->GetComponentsInChildren(theirs, true);
        for (engine::Collider* a : mine)
            for (engine::Collider* b : theirs) engine::Physics::IgnoreCollision(*a, *b);
    }
}

void EnemyArcherBullet::SetProps(const Vec3& position, float scale) {
    GetTransform()->SetPosition(position);
    GetTransform()->SetLocalScale({scale, scale, scale});
}

void EnemyArcherBullet::Fire(const Vec3& velocity) {
    done = false;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetUseGravity(true);
        rb->SetVelocity(engine::math::IsFinite(velocity) ? velocity : Vec3{0, 0, 0});
    }
}

void EnemyArcherBullet::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider) OnContact(*collision.collider);
}

void EnemyArcherBullet::OnContact(engine::Collider& other) {
    if (done) return;
    const engine::GameObject* go = other.GetGameObject();
    if (const Enemy* e = go->GetComponentInParent<Enemy>(true)) {
        const Enemy* mine = owner.Get();
        if ((mine && e->Id() == mine->Id()) || e->IsDead()) return;
    } else if (go->GetComponentInParent<EnemyArcherBullet>(true)) {
        return;
    }
    Vec3 v = rigidbody ? rigidbody->Velocity() : Vec3{0, 0, 0};
    v.y = std::fabs(v.y) + 0.5f;
    const Vec3 u = engine::math::Normalized(v);
    bool ignorePlayer = false;
    GimmickUtilities::ApplyDamageInner(other, u * force, ignorePlayer, nullptr, nullptr);
    done = true;
}

}  // namespace game
