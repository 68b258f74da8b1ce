/*
 * Tracks bodies through trigger enter and exit, and once per physics step gives each the same
 * acceleration, turned into world axes when localSpace is set.
 */
#include "game/gimmicks/ForceField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace game {

void ForceField::Reflect(engine::FieldList& f) {
    f("acceleration", acceleration);
    f("localSpace", localSpace);
    f("affectCharacters", affectCharacters);
    f("active", active);
    f("onEnter", onEnter);
    f.Handler("On", &ForceField::On);
    f.Handler("Off", &ForceField::Off);
    f.Handler("Toggle", &ForceField::Toggle);
}

engine::Vec3 ForceField::WorldAcceleration() const {
    return localSpace ? GetTransform()->TransformDirection(acceleration) : acceleration;
}

void ForceField::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Push();
}

void ForceField::Push() {
    if (!active) return;
    const engine::Vec3 a = WorldAcceleration();
    // A NaN or infinite acceleration would spread into the bodies' velocities, and a zero one
    // needs no walk.
    if (!engine::math::IsFinite(a) || a == engine::math::Zero) return;
    inside.ForEach([&](const BodiesInVolume::Entry& e, engine::Rigidbody& b) {
        if (e.character && !affectCharacters) return;
        b.AddForce(a, engine::Rigidbody::ForceMode::Acceleration);
    });
}

void ForceField::OnTriggerEnter(engine::Collider& other) {
    // Enter comes before the test of active, so arrivals are noted while the field is off and are
    // pushed once it is switched on.
    if (inside.Enter(other) && active) onEnter.Emit();
}

void ForceField::OnTriggerExit(engine::Collider& other) { inside.Exit(other); }

}  // namespace game
