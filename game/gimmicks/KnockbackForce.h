#pragma once
// A bumper: whatever touches it is thrown along its own forward axis and upwards, then the bumper
// rests for cooldownTime seconds, ignoring every touch meanwhile.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ICollisionReceiver.h"

#include <memory>

namespace engine {
class Template;
}

namespace game {

/// Throws what touches it, then rests.
class KnockbackForce final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(KnockbackForce)
public:
    /// Length of the power given to what touches it.
    float knockbackForce = 5;
    /// Dead time after each contact, seconds.
    float cooldownTime = 0.5f;
    /// Effect attached to the object pushed, or none.
    std::shared_ptr<engine::Template> knockbackEffect;
    /// Lifetime of each effect instance, seconds of game time.
    float effectDuration = 1.5f;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Counts the cooldown down by the frame time.
    void Update() override;
    /// Pushes what touched it unless resting.
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Counts the cooldown down by deltaTime.
    void TickCooldown(float deltaTime);
    /// The push for a body whose forward axis is forward: lifted by |forward.y| + 0.5.
    static engine::Vec3 KnockbackPower(const engine::Vec3& forward, float force);

    /// Touches are ignored while set.
    bool IsOnCooldown() const { return isOnCooldown; }
    /// Seconds of cooldown left.
    float CoolDownCountdown() const { return coolDownCountdown; }

private:
    bool isOnCooldown = false;
    float coolDownCountdown = 0;
};

}  // namespace game
