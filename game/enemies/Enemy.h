#pragma once
// What the level, the player and the gimmicks know of an enemy. Every enemy kind derives from
// it; the base stores its properties and does nothing.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/ragdoll/IManPartEventReceiver.h"
#include "game/ragdoll/ManControl.h"

#include <cstdint>

namespace engine {
class Camera;
}

namespace game {

class Level;
class Player;
class ChallengerProfile;

/// An enemy character.
class Enemy : public engine::Component, public IManPartEventReceiver {
public:
    /// Spawn number in its level (1, 2, ...).
    std::int32_t Id() const { return id_; }
    void SetId(std::int32_t v) { id_ = v; }
    /// Dead for good.
    bool IsDead() const { return isDead_; }
    void SetIsDead(bool v) { isDead_ = v; }

    /// Position of the body.
    virtual engine::Vec3 Position() const { return position_; }
    virtual void SetPosition(const engine::Vec3& v) { position_ = v; }
    /// Middle of the trunk.
    virtual engine::Vec3 ChestPosition() const { return chestPosition_; }
    virtual void SetChestPosition(const engine::Vec3& v) { chestPosition_ = v; }
    /// Smoothed velocity of the body.
    virtual engine::Vec3 Velocity() const { return velocity_; }
    virtual void SetVelocity(const engine::Vec3& v) { velocity_ = v; }
    /// Total mass.
    virtual float Mass() const { return 0; }
    /// Passes through phantom blocks.
    virtual bool IgnorePhantomBlock() const { return false; }
    /// Scale of the damage others take from this enemy.
    virtual float AttackFactor() const { return 0; }
    /// Scale of the damage this enemy takes.
    virtual float DamageFactor() const { return 0; }
    /// Motion of the ragdoll's previous step.
    virtual ManControl::Motion PrevMotion() const { return ManControl::Motion::None; }

    /// Once after spawning, with its id and the level's settings.
    virtual void ManualStart(Level& /*level*/, std::int32_t /*id*/, bool /*enableFriendlyAttack*/,
                             bool /*disableFriendlyAttackMotionFactor*/, bool /*enableCut*/,
                             std::int32_t /*cameraVersion*/, const ChallengerProfile* /*challengerProfile*/) {}
    /// One physics step; player may be null.
    virtual void ManualFixedUpdate(float /*deltaTime*/, Player* /*player*/) {}
    /// One rendered frame.
    virtual void ManualUpdate(float /*deltaTime*/, engine::Camera* /*mainCamera*/) {}
    /// Take a hit: the vector is the push, its length the strength.
    virtual void OnDamage(const engine::Vec3& /*damage*/) {}

    void OnCollisionEnterPart(ManPart&, const engine::Collision&) override {}
    void OnTriggerEnterPart(ManPart&, engine::Collider&) override {}
    void OnTriggerExitPart(ManPart&, engine::Collider&) override {}
    void OnHitGround(ManPart&, const engine::Collision&) override {}

protected:
    Enemy() = default;

private:
    std::int32_t id_ = 0;
    bool isDead_ = false;
    engine::Vec3 position_{0, 0, 0};
    engine::Vec3 chestPosition_{0, 0, 0};
    engine::Vec3 velocity_{0, 0, 0};
};

}  // namespace game
