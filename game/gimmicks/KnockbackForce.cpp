/*
 * Turns a collision into one push, an optional timed effect and a rest period. OnCollisionEnter
 * computes the power with KnockbackPower, hands it to GimmickUtilities and starts the cooldown,
 * which Update then runs down through TickCooldown. The effect's removal is a scene routine,
 * independent of the cooldown.
 */
#include "game/gimmicks/KnockbackForce.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Template.h"
#include "game/gimmicks/GimmickUtilities.h"

#include <cmath>

namespace game {

namespace {

engine::Routine CoDestroyAfter(engine::Ref<engine::GameObject> target, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The effect may have gone during the wait, for instance with the object it hangs on, so the
    // reference is looked up again here.
    if (engine::GameObject* g = target.Get()) engine::Destroy(g);
}

}  // namespace

void KnockbackForce::Reflect(engine::FieldList& f) {
    f("knockbackForce", knockbackForce);
    f("cooldownTime", cooldownTime);
    f("knockbackEffect", knockbackEffect);
    f("effectDuration", effectDuration);
}

void KnockbackForce::Update() { TickCooldown(engine::Time::DeltaTime()); }

void KnockbackForce::TickCooldown(float deltaTime) {
    if (!isOnCooldown) return;
    coolDownCountdown -= deltaTime;
    // The countdown may end below 0: 0.5 s in frames of 0.2 s ends on the third, at -0.1.
    if (coolDownCountdown <= 0) isOnCooldown = false;
}

engine::Vec3 KnockbackForce::KnockbackPower(const engine::Vec3& forward, float force) {
    // With forward (0, 0, 1) and force 5, v is (0, 0.5, 1) and the result about (0, 2.24, 4.47).
    // Since y is at least 0.5, a body facing downwards is still thrown up.
    const engine::Vec3 v{forward.x, std::abs(forward.y) + 0.5f, forward.z};
    const float len = glm::length(v);
    return len > 0.00001f ? v / len * force : engine::Vec3{0, 0, 0};
}

void KnockbackForce::OnCollisionEnter(const engine::Collision& collision) {
    if (isOnCooldown) return;
    if (collision.rigidbody && collision.collider) {
        engine::GameObject* hit = collision.gameObject;
        GimmickUtilities::ApplyDamage(*collision.collider, KnockbackPower(hit->GetTransform()->Forward(), knockbackForce));
        if (knockbackEffect) {
            engine::GameObject* effect =
                engine::Instantiate(*knockbackEffect, hit->GetTransform()->Position(), engine::math::Identity, hit->GetTransform());
            if (effect && effect->GetScene())
                effect->GetScene()->Routines().Start(CoDestroyAfter(engine::Ref<engine::GameObject>(effect), effectDuration), effect);
        }
    }
    // Any contact starts the rest, even one without a rigid body that received no push.
    isOnCooldown = true;
    coolDownCountdown = cooldownTime;
}

}  // namespace game
