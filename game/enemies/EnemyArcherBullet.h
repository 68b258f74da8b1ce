#pragma once
// The archer enemy's projectile: it floats between the archer's hands while drawn, flies on a
// ballistic arc once fired and deals its damage to the first thing it hits, once per launch.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/physics/ICollisionReceiver.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class Enemy;

/// The archer enemy's projectile.
class EnemyArcherBullet final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(EnemyArcherBullet)
public:
    // --- Authored ----------------------------------------------------------------------------

    /// Its rigid body.
    engine::Ref<engine::Rigidbody> rigidbody;
    /// Damage strength.
    float force = 0;

    void Reflect(engine::FieldList& f) override;

    // --- Calls of the archer -----------------------------------------------------------------

    /// Held by owner: not done, at rest, without gravity. Called again when a fired projectile is
    /// drawn anew, so nothing of its flight is left.
    void ManualStart(Enemy* owner);
    /// Move to position with a uniform scale.
    void SetProps(const engine::Vec3& position, float scale);
    /// Launch: gravity on, the velocity given, not done.
    void Fire(const engine::Vec3& velocity);

    /// The first contact with anything but the owner, a dead enemy or another projectile deals
    /// the damage and ends the projectile's harm for this launch.
    void OnContact(engine::Collider& other);
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// The archer that drew it, or null.
    Enemy* Owner() const;
    /// It has hit since its last launch.
    bool Done() const { return done; }

private:
    engine::Ref<Enemy> owner;
    bool done = false;
};

}  // namespace game
