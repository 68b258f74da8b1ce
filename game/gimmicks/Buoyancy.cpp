/*
 * Keeps count of the bodies that overlap the water trigger and, once per physics step, lifts and
 * slows each by the share of its height under the surface. Trigger enter and exit calls feed the
 * list of bodies inside; FixedUpdate passes the step gate and calls Float, which walks that list.
 * The surface is read from the trigger's bounds on every step, so water that moves or is resized
 * carries its surface along.
 */
#include "game/gimmicks/Buoyancy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace game {

void Buoyancy::Reflect(engine::FieldList& f) {
    f("density", density);
    f("drag", drag);
    f("angularDrag", angularDrag);
    f("characterDensity", characterDensity);
    f("characterDrag", characterDrag);
    f("splashSpeed", splashSpeed);
    f("onSplash", onSplash);
}

const engine::Collider* Buoyancy::Trigger() const {
    // The remembered collider counts only while it is still a trigger in the world; otherwise the
    // object is searched again.
    if (const engine::Collider* c = trigger.Get(); c && c->IsTrigger() && c->IsInWorld()) return c;
    std::vector<engine::Collider*> colliders;
    GetGameObject()->GetComponents(colliders);
    for (engine::Collider* c : colliders)
        if (c->IsTrigger() && c->IsInWorld()) {
            trigger = c;
            return c;
        }
    return nullptr;
}

float Buoyancy::SurfaceHeight() const {
    const engine::Collider* c = Trigger();
    return c ? c->Bounds().Max().y : GetTransform()->Position().y;
}

bool Buoyancy::Contains(const engine::Vec3& p) const {
    const engine::Collider* c = Trigger();
    if (!c) return false;
    const engine::Bounds b = c->Bounds();
    const engine::Vec3 lo = b.Min(), hi = b.Max();
    // The box is aligned to the world axes and its faces count as inside.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

float Buoyancy::SubmergedFraction(float bottom, float top, float surface) {
    // A span without height, such as a body known only by its centre of mass, is wholly in or
    // wholly out; dividing by its height would fail.
    if (!(top > bottom)) return bottom < surface ? 1.0f : 0.0f;
    // A body from 1 to 3 with the surface at 2.5 gives 1.5 / 2 = 0.75.
    return engine::math::Clamp01((surface - bottom) / (top - bottom));
}

void Buoyancy::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Float(engine::Time::FixedDeltaTime());
}

void Buoyancy::Float(float dt) {
    if (!(dt > 0)) return;
    engine::Scene* scene = GetGameObject()->GetScene();
    if (!scene) return;
    const engine::Vec3 g = engine::PhysicsWorld::Of(*scene).Gravity();
    const float surface = SurfaceHeight();
    inside.ForEach([&](const BodiesInVolume::Entry& e, engine::Rigidbody& b) {
        float bottom, top;
        if (const engine::Collider* c = e.collider.Get()) {
            const engine::Bounds box = c->Bounds();
            bottom = box.Min().y;
            top = box.Max().y;
        } else {
            bottom = top = b.WorldCenterOfMass().y;
        }
        const float f = SubmergedFraction(bottom, top, surface);
        if (f <= 0) return;
        const float lift = e.character ? characterDensity : density;
        const float linear = e.character ? characterDrag : drag;
        // At density 2 a half-sunk body gets 2 * 0.5 = 1 gravity upwards, which just cancels its
        // weight.
        b.AddForce(-g * (lift * f), engine::Rigidbody::ForceMode::Acceleration);
        // Drag as a velocity change that can never reverse the motion, whatever dt and drag.
        const float keep = 1.0f / (1.0f + std::max(linear, 0.0f) * f * dt);
        // With drag 2.5, f 1 and dt 0.02, keep is 1 / 1.05, so the step takes off about 4.8% of
        // the speed.
        b.AddForce(b.Velocity() * (keep - 1.0f), engine::Rigidbody::ForceMode::VelocityChange);
        const float keepTurn = 1.0f / (1.0f + std::max(angularDrag, 0.0f) * f * dt);
        b.SetAngularVelocity(b.AngularVelocity() * keepTurn);
    });
}

void Buoyancy::OnTriggerEnter(engine::Collider& other) {
    if (engine::Rigidbody* b = inside.Enter(other); b && !b->IsKinematic() && -b->Velocity().y > splashSpeed)
        onSplash.Emit();
}

void Buoyancy::OnTriggerExit(engine::Collider& other) { inside.Exit(other); }

}  // namespace game
