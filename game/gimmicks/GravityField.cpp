/*
 * Tracks the bodies in the trigger and accelerates them towards the centre. The trigger callbacks
 * keep inside up to date, and FixedUpdate runs Pull when gate lets the step through. Pull adds up
 * PullAt and the cancelled gravity for each tracked body.
 */
#include "game/gimmicks/GravityField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace game {

void GravityField::Reflect(engine::FieldList& f) {
    f("strength", strength);
    f("center", center);
    f("coreRadius", coreRadius);
    f("cancelWorldGravity", cancelWorldGravity);
    f("affectCharacters", affectCharacters);
    f("active", active);
    f("onEnter", onEnter);
    f.Handler("On", &GravityField::On);
    f.Handler("Off", &GravityField::Off);
    f.Handler("Toggle", &GravityField::Toggle);
}

engine::Vec3 GravityField::WorldCenter() const { return GetTransform()->TransformPoint(center); }

engine::Vec3 GravityField::PullAt(const engine::Vec3& worldPoint) const {
    const engine::Vec3 to = WorldCenter() - worldPoint;
    const float d = glm::length(to);
    // No direction can be taken this close to the centre; the negated test also catches NaN.
    if (!(d > 1e-4f) || !std::isfinite(d)) return engine::math::Zero;
    const float core = std::max(coreRadius, 0.0f);
    // With strength 9.81 and coreRadius 0.5, a body 0.1 away gets 9.81 * 0.2 = 1.962. A core of 0
    // keeps full strength throughout.
    const float k = core > 0 && d < core ? d / core : 1.0f;
    return to / d * (strength * k);
}

void GravityField::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Pull();
}

void GravityField::Pull() {
    if (!active) return;
    engine::Scene* scene = GetGameObject()->GetScene();
    const engine::Vec3 g = scene ? engine::PhysicsWorld::Of(*scene).Gravity() : engine::math::Zero;
    inside.ForEach([&](const BodiesInVolume::Entry& e, engine::Rigidbody& b) {
        if (e.character && !affectCharacters) return;
        engine::Vec3 a = PullAt(b.WorldCenterOfMass());
        // Only for bodies that feel the world's gravity; others would be driven against it.
        if (cancelWorldGravity && b.UseGravity()) a -= g;
        if (engine::math::IsFinite(a) && a != engine::math::Zero) b.AddForce(a, engine::Rigidbody::ForceMode::Acceleration);
    });
}

void GravityField::OnTriggerEnter(engine::Collider& other) {
    // Enter comes before the active test, so bodies arriving while the field is off are tracked
    // and get pulled once it is on.
    if (inside.Enter(other) && active) onEnter.Emit();
}

void GravityField::OnTriggerExit(engine::Collider& other) { inside.Exit(other); }

}  // namespace game
