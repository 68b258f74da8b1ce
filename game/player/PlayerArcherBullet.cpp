#include "game/player/PlayerArcherBullet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/player/Player.h"

#include <cmath>
#include <vector>

namespace game {

using engine::Vec3;

void PlayerArcherBullet::Reflect(engine::FieldList& f) {
    f("rigidbody", rigidbody);
    f("force", force);
}

Player* PlayerArcherBullet::Owner() const { return owner.Get(); }

void PlayerArcherBullet::ManualStart(Player* inOwner) {
    owner = inOwner;
    done = false;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->SetUseGravity(false);
    }
    // The shooter's body is passed by: held between the hands it would push them apart.
    if (inOwner) {
        std::vector<engine::Collider*> mine, theirs;
        GetGameObject()->GetComponentsInChildren(mine, true);
        inOwner->GetGameObject()->GetComponentsInChildren(theirs, true);
        for (engine::Collider* a : mine)
            for (engine::Collider* b : theirs) engine::Physics::IgnoreCollision(*a, *b);
    }
}

void PlayerArcherBullet::SetProps(const Vec3& position, float scale) {
    GetTransform()->SetPosition(position);
    GetTransform()->SetLocalScale({scale, scale, scale});
}

void PlayerArcherBullet::Fire(const Vec3& velocity) {
    done = false;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetUseGravity(true);
        rb->SetVelocity(engine::math::IsFinite(velocity) ? velocity : Vec3{0, 0, 0});
    }
}

void PlayerArcherBullet::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider) OnContact(*collision.collider);
}

void PlayerArcherBullet::OnContact(engine::Collider& other) {
    if (done) return;
    const Player* p = other.GetGameObject()->GetComponentInParent<Player>(true);
    if (p && p == owner.Get()) return;
    Vec3 v = rigidbody ? rigidbody->Velocity() : Vec3{0, 0, 0};
    v.y = std::fabs(v.y) + 0.5f;
    GimmickUtilities::ApplyDamage(other, engine::math::Normalized(v) * force);
    done = true;
}

}  // namespace game
