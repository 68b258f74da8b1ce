#pragma once
// Hit points for a KrelbyBreakable on the same object: each hard enough touch costs one point and
// shows the next damaged look (from the end of the list towards its start), pushes the hitter
// back, and starts a short dead time; the touch after the last point breaks it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/ICollisionReceiver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

class KrelbyBreakable;

/// Hit points, damaged looks and push-back of a breakable.
class BreakableHealth final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(BreakableHealth)
public:
    /// One damaged look per hit point.
    std::vector<std::shared_ptr<engine::Material>> damageMaterials;
    /// Least impact (relative speed x the hitter's mass) that costs a hit point.
    float minImpactForce = 10;
    /// Push given back to the hitting body.
    float knockbackForce = 5;
    /// Dead time after each counted hit, seconds.
    float cooldownTime = 0.5f;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Finds the renderer and the breakable; the hit points are the number of damaged looks.
    void Awake() override;
    /// Counts the cooldown down by the frame time.
    void Update() override;
    /// A hard enough touch costs a hit point, or breaks the object when none is left.
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Counts the cooldown down by deltaTime.
    void TickCooldown(float deltaTime);
    /// One counted hit: breaks the object (true) when no hit point is left, else takes one and
    /// shows its look (false).
    bool TakeDamage();
    /// Pushes the hitting body away, never straight up nor downwards.
    void ApplyKnockbackForce(const engine::Collision& collision) const;
    /// The push direction for a hitter at hitterOrigin touching at contactPoint, arriving with
    /// hitterVelocity: at least 45 degrees from straight up; straight above, back the way it came
    /// (or +z when it came straight down).
    static engine::Vec3 KnockbackDirection(const engine::Vec3& contactPoint, const engine::Vec3& hitterOrigin,
                                           const engine::Vec3& hitterVelocity);

    /// Hit points left.
    std::int32_t CurrentHealth() const { return currentHealth; }
    /// Touches are ignored while set.
    bool IsOnCooldown() const { return isOnCooldown; }

private:
    std::int32_t currentHealth = 0;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<KrelbyBreakable> breakable;
    bool isOnCooldown = false;
    float coolDownCountdown = 0;
};

}  // namespace game
