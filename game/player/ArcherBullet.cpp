/*
 * Readies a projectile at its shooter, launches it under gravity and turns its flight into the
 * push of a hit, while physics contacts go to the derived kind's OnContact.
 */
#include "game/player/ArcherBullet.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <vector>

namespace game {

using engine::Vec3;

void ArcherBullet::Reflect(engine::FieldList& f) {
    f("rigidbody", rigidbody);
    f("force", force);
}

void ArcherBullet::Hold(engine::GameObject* shooter) {
    done = false;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->SetUseGravity(false);
    }
    // Only the colliders found at this call are paired; one added to either body later is not
    // covered.
    if (shooter) {
        std::vector<engine::Collider*> mine, theirs;
        GetGameObject()->GetComponentsInChildren(mine, true);
        shooter->GetComponentsInChildren(theirs, true);
        for (engine::Collider* a : mine)
            for (engine::Collider* b : theirs) engine::Physics::IgnoreCollision(*a, *b);
    }
}

void ArcherBullet::SetProps(const Vec3& position, float scale) {
    GetTransform()->SetPosition(position);
    GetTransform()->SetLocalScale({scale, scale, scale});
}

void ArcherBullet::Fire(const Vec3& velocity) {
    done = false;
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->SetUseGravity(true);
        // A non-finite velocity becomes zero, so the projectile simply drops.
        rb->SetVelocity(engine::math::IsFinite(velocity) ? velocity : Vec3{0, 0, 0});
    }
}

void ArcherBullet::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider) OnContact(*collision.collider);
}

Vec3 ArcherBullet::HitForce() const {
    Vec3 v = rigidbody ? rigidbody->Velocity() : Vec3{0, 0, 0};
    // The 0.5 keeps the vector from being zero: at rest the push is straight up. Speed sets only
    // the direction: (3, -3.5, 0) becomes (3, 4, 0), then (0.6, 0.8, 0) times force.
    v.y = std::fabs(v.y) + 0.5f;
    return engine::math::Normalized(v) * force;
}

}  // namespace game
