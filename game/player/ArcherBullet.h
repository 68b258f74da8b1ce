#pragma once
// What the player's and the archer enemy's projectiles share: held between the shooter's hands at
// rest and without gravity, launched on a ballistic arc, and harmful once per launch. Each kind
// says whom its first contact may hit (OnContact).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/physics/ICollisionReceiver.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace game {

/// Base of the bow projectiles.
class ArcherBullet : public engine::Component, public engine::ICollisionReceiver {
public:
    // --- Authored ----------------------------------------------------------------------------

    /// Its rigid body.
    engine::Ref<engine::Rigidbody> rigidbody;
    /// Damage strength.
    float force = 0;

    void Reflect(engine::FieldList& f) override;

    // --- Calls of the shooter ----------------------------------------------------------------

    /// Move to position with a uniform scale.
    void SetProps(const engine::Vec3& position, float scale);
    /// Launch: gravity on, the velocity given (none when it is not finite), not done.
    void Fire(const engine::Vec3& velocity);
    /// The first contact that may be hit deals the damage and ends the harm of this launch.
    virtual void OnContact(engine::Collider& other) = 0;
    void OnCollisionEnter(const engine::Collision& collision) override;
    /// It has hit since its last launch.
    bool Done() const { return done; }

protected:
    /// Held by the shooter: not done, at rest, without gravity, and passing through the shooter's
    /// body (held between the hands it would push them apart). Called again when a fired
    /// projectile is drawn anew, so nothing of its flight is left.
    void Hold(engine::GameObject* shooter);
    /// The push of a hit: along the flight, tilted upwards, at the authored strength.
    engine::Vec3 HitForce() const;

    bool done = false;
};

}  // namespace game
