/*
 * Decides when the object breaks and what becomes of its pieces. A collision that passes the
 * impact test, or an outside call, leads to Break, which lets GimmickUtilities cut the mesh and
 * then applies the burst, the extra components and the timed removal to the new bodies. Awake must
 * have found the rigid body first, since Break does nothing without it. The broken flag is shared
 * by the collision test and Break, so later hits are ignored.
 */
#include "game/gimmicks/KrelbyBreakable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Material.h"
#include "game/gimmicks/BreakableHealth.h"
#include "game/gimmicks/BreakableShape.h"
#include "game/gimmicks/GimmickUtilities.h"

namespace game {

using engine::Vec3;

void KrelbyBreakable::Reflect(engine::FieldList& f) {
    f("cutFaceMaterial", cutFaceMaterial);
    f("fragmentCountMin", fragmentCountMin);
    f("fragmentCountMax", fragmentCountMax);
    f("minImpactForce", minImpactForce);
    f("explosionForce", explosionForce);
    f("explosionRadius", explosionRadius);
    f("upwardModifier", upwardModifier);
    f("enableFragmentDisappearance", enableFragmentDisappearance);
    f("fragmentLifetime", fragmentLifetime);
    f("addScriptsToFragments", addScriptsToFragments);
    f("scriptsToAdd", scriptsToAdd);
    f("onBroken", onBroken);
    f.Handler("Break", &KrelbyBreakable::BreakHere);
}

void KrelbyBreakable::Awake() {
    EnsureBreakableCollider(*GetGameObject());
    rb.Reset(GetGameObject()->GetComponent<engine::Rigidbody>());
}

void KrelbyBreakable::OnCollisionEnter(const engine::Collision& collision) {
    // With hit points the health component tests every touch; a test here too would break the
    // object on its first counted hit.
    if (broken) return;
    if (const auto* health = GetGameObject()->GetComponent<BreakableHealth>(); health && health->Enabled()) return;
    // A hitter without a rigid body, such as fixed ground, has no mass to use, so the object's own
    // mass stands in and a fall can break it too.
    const float mass = collision.rigidbody ? collision.rigidbody->Mass() : (rb ? rb->Mass() : 0.0f);
    const float impact = glm::length(collision.relativeVelocity) * mass;
    // At the default threshold of 10, a 3 kg hitter at 4 m/s gives 12 and breaks it, while one at
    // 3 m/s gives 9 and does not. Written this way round, the test also turns away NaN.
    if (!(minImpactForce <= impact)) return;
    Break(collision.ContactCount() > 0 ? collision.GetContact(0).point : GetTransform()->Position());
    onBroken.Emit();
}

// Unlike a break by impact, this one does not emit onBroken.
void KrelbyBreakable::BreakHere() { Break(GetTransform()->Position()); }

void KrelbyBreakable::Break(const Vec3& hitPoint) {
    if (broken) return;
    engine::Rigidbody* body = rb.Get();
    if (!body) return;
    broken = true;
    std::vector<engine::Rigidbody*> made =
        GimmickUtilities::BreakObject(*body, fragmentCountMin, fragmentCountMax, cutFaceMaterial);
    // Kept as references because fragments can be destroyed later, while the raw pointers in made
    // serve only within this call.
    fragments.assign(made.begin(), made.end());
    ApplyExplosionForce(made, hitPoint);
    if (addScriptsToFragments && !scriptsToAdd.empty()) AddScriptsToFragments(made);
    if (enableFragmentDisappearance)
        for (engine::Rigidbody* fragment : made) {
            engine::GameObject* g = fragment->GetGameObject();
            // The routine is static and holds its own copies of the reference and delay, so it
            // needs nothing from this component, whose object BreakObject destroys.
            if (engine::Scene* s = g->GetScene())
                s->Routines().Start(DestroyFragmentAfterTime(engine::Ref<engine::GameObject>(g), fragmentLifetime), g);
        }
}

void KrelbyBreakable::ApplyExplosionForce(const std::vector<engine::Rigidbody*>& bodies, const Vec3& explosionCenter) const {
    // Also keeps the fall-off below from dividing by zero.
    if (!(explosionRadius > 0)) return;
    const Vec3 lowered = explosionCenter - engine::math::Up * upwardModifier;
    for (engine::Rigidbody* body : bodies) {
        const Vec3 at = body->WorldCenterOfMass();
        const float distance = glm::length(at - explosionCenter);
        // Beyond the radius the factor would turn negative and pull fragments inwards.
        if (distance >= explosionRadius) continue;
        // The direction starts from the lowered centre but the distance from the true one, so
        // upwardModifier tilts the push without weakening it. A fragment exactly at the hit point
        // goes straight up when the modifier is positive.
        const Vec3 direction = engine::math::Normalized(at - lowered);
        // With force 10 and radius 3, a fragment 1.5 m away gets an impulse of 5. As an impulse,
        // it moves lighter fragments faster.
        body->AddForce(direction * (explosionForce * (1 - distance / explosionRadius)), engine::Rigidbody::ForceMode::Impulse);
    }
}

void KrelbyBreakable::AddScriptsToFragments(const std::vector<engine::Rigidbody*>& bodies) const {
    for (engine::Rigidbody* body : bodies) {
        engine::GameObject* g = body->GetGameObject();
        for (const ScriptToAddEntry& entry : scriptsToAdd) {
            const std::string& name = entry.scriptTypeName;
            if (name.empty()) continue;
            // Created anew for each fragment: the instance that is checked here is the one
            // attached below. An unsuitable name therefore warns once per fragment.
            std::unique_ptr<engine::Component> probe = engine::ComponentRegistry::Create(name);
            if (!probe) {
                engine::Log::Warning("[KrelbyBreakable] 找不到脚本类型：" + name);
                continue;
            }
            // Only components that run themselves can act on a fragment nobody drives.
            if (!probe->IsSelfRunning()) {
                engine::Log::Warning("[KrelbyBreakable] 类型不是 self-running component：" + name);
                continue;
            }
            bool present = false;
            for (const auto& c : g->Components())
                if (c && std::string_view(c->TypeName()) == name) present = true;
            // A type the fragment already carries is not added twice; the unused probe is freed at
            // the end of the pass.
            if (!present) g->Attach(std::move(probe));
        }
    }
}

engine::Routine KrelbyBreakable::DestroyFragmentAfterTime(engine::Ref<engine::GameObject> fragment, float delay) {
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    if (engine::GameObject* g = fragment.Get()) engine::Destroy(g);
}

}  // namespace game
