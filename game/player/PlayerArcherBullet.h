#pragma once
// The player's arrow: it floats between the hands while drawn, flies on a ballistic arc once
// fired and deals area damage to the first thing it touches that is not its shooter.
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

class Player;

/// The player's projectile.
class PlayerArcherBullet final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(PlayerArcherBullet)
public:
    /// Its rigid body.
    engine::Ref<engine::Rigidbody> rigidbody;
    /// Damage scale.
    float force = 0;

    void Reflect(engine::FieldList& f) override;

    /// Held by owner: not done, at rest, without gravity.
    void ManualStart(Player* owner);
    /// Move to position with a uniform scale.
    void SetProps(const engine::Vec3& position, float scale);
    /// Launch: gravity on, the velocity given, not done.
    void Fire(const engine::Vec3& velocity);

    /// The first contact with anything not of the owner deals the damage; the owner's own body
    /// is passed by.
    void OnContact(engine::Collider& other);
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// The shooter, or null.
    Player* Owner() const;
    /// It has hit.
    bool Done() const { return done; }

private:
    engine::Ref<Player> owner;
    bool done = false;
};

}  // namespace game
