/*
 * Gives a KrelbyBreakable hit points and pushes back whatever strikes it. OnCollisionEnter drops
 * touches during the cooldown or below the impact threshold; the rest go to TakeDamage, which
 * either spends a point and swaps the material or breaks the object. A hit that does not break it
 * leads to a knockback. Every counted hit restarts the cooldown, which Update runs down.
 */
#include "game/gimmicks/BreakableHealth.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Material.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/gimmicks/KrelbyBreakable.h"

#include <cmath>

namespace game {

using engine::Vec3;

namespace {
constexpr float kMinLength = 0.00001f;

// Very short vectors become exactly zero, which lets callers test for "no direction" by comparing
// with zero.
Vec3 NormalizedOrZero(const Vec3& v) {
    const float len = glm::length(v);
    return len > kMinLength ? v / len : Vec3{0, 0, 0};
}
}  // namespace

void BreakableHealth::Reflect(engine::FieldList& f) {
    f("damageMaterials", damageMaterials);
    f("minImpactForce", minImpactForce);
    f("knockbackForce", knockbackForce);
    f("cooldownTime", cooldownTime);
}

void BreakableHealth::Awake() {
    meshRenderer.Reset(GetGameObject()->GetComponent<engine::MeshRenderer>());
    breakable.Reset(GetGameObject()->GetComponent<KrelbyBreakable>());
    // An empty list gives zero health, so the first counted hit already tries to break the object.
    currentHealth = static_cast<std::int32_t>(damageMaterials.size());
}

void BreakableHealth::Update() { TickCooldown(engine::Time::DeltaTime()); }

void BreakableHealth::TickCooldown(float deltaTime) {
    if (!isOnCooldown) return;
    coolDownCountdown -= deltaTime;
    if (coolDownCountdown <= 0) isOnCooldown = false;
}

void BreakableHealth::OnCollisionEnter(const engine::Collision& collision) {
    if (isOnCooldown) return;
    // A 2 kg body at relative speed 6 gives 12, which passes the default threshold of 10. A
    // collider without a rigid body gives 0.
    const float impact = collision.rigidbody ? glm::length(collision.relativeVelocity) * collision.rigidbody->Mass() : 0.0f;
    if (!(impact >= minImpactForce)) return;
    // False also comes back when no KrelbyBreakable is found, so the hitter is still pushed in
    // that case.
    if (!TakeDamage()) ApplyKnockbackForce(collision);
    isOnCooldown = true;
    coolDownCountdown = cooldownTime;
}

bool BreakableHealth::TakeDamage() {
    if (currentHealth < 1) {
        // Found again here when it was added after this component.
        if (!breakable) breakable.Reset(GetGameObject()->GetComponent<KrelbyBreakable>());
        KrelbyBreakable* b = breakable.Get();
        if (!b) {
            engine::Log::Warning("BreakableHealth on \"" + GetGameObject()->Name() + "\": no KrelbyBreakable to break");
            return false;
        }
        b->Break(GetTransform()->Position());
        return true;
    }
    // With three materials, successive hits show indices 2, 1 and 0, and the fourth hit breaks the
    // object. The size check below covers a list shortened since Awake.
    const std::int32_t old = currentHealth--;
    if (static_cast<std::int32_t>(damageMaterials.size()) >= old)
        if (engine::MeshRenderer* r = meshRenderer.Get()) r->SetSharedMaterial(damageMaterials[static_cast<size_t>(old - 1)]);
    return false;
}

void BreakableHealth::ApplyKnockbackForce(const engine::Collision& collision) const {
    if (!collision.rigidbody || !collision.collider) return;
    const Vec3 contact = collision.ContactCount() > 0 ? collision.GetContact(0).point : GetTransform()->Position();
    const Vec3 d = KnockbackDirection(contact, collision.gameObject->GetTransform()->Position(), collision.relativeVelocity);
    GimmickUtilities::ApplyDamage(*collision.collider, d * knockbackForce);
}

Vec3 BreakableHealth::KnockbackDirection(const Vec3& contactPoint, const Vec3& hitterOrigin, const Vec3& hitterVelocity) {
    Vec3 d = NormalizedOrZero(hitterOrigin - contactPoint);
    // Removes any downward part, then the vector is normalized again. A hitter directly below is
    // left with no direction and takes the fallback further down.
    d.y = std::max(d.y, 0.0f);
    d = NormalizedOrZero(d);
    Vec3 horizontal{d.x, 0, d.z};
    const float h = glm::length(horizontal);
    // Less than 45 degrees from straight up (or no direction at all): tilt to exactly 45.
    if (d == Vec3{0, 0, 0} || d.y > h) {
        if (h > kMinLength) {
            horizontal /= h;
        } else {
            // Straight above there is no side to tilt to: back the way the hitter came, else +z.
            horizontal = NormalizedOrZero(Vec3{-hitterVelocity.x, 0, -hitterVelocity.z});
            if (horizontal == Vec3{0, 0, 0}) horizontal = engine::math::Forward;
        }
        // Equal unit parts up and sideways give 45 degrees: (0.6, 0.8, 0) is too steep and becomes
        // about (0.71, 0.71, 0), while (0.8, 0.6, 0) is returned unchanged.
        d = glm::normalize(engine::math::Up + horizontal);
    }
    return d;
}

}  // namespace game
