/*
 * Once per world step Turn works out an angle, by spinning or by swinging, and sets the local
 * rotation afresh from startRotation. Nothing is accumulated in the rotation itself, but a local
 * rotation set from elsewhere is overwritten on the next turn.
 */
#include "game/gimmicks/Rotator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace game {

void Rotator::Reflect(engine::FieldList& f) {
    f("axis", axis);
    f("degreesPerSecond", degreesPerSecond);
    f("swingDegrees", swingDegrees);
    f("swingSeconds", swingSeconds);
    f("rotating", rotating);
    f.Handler("StartRotating", &Rotator::StartRotating);
    f.Handler("StopRotating", &Rotator::StopRotating);
}

void Rotator::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Turn(engine::Time::FixedDeltaTime());
}

void Rotator::Turn(float deltaTime) {
    const engine::Vec3 a = engine::math::Normalized(axis);
    if (!rotating || !(deltaTime > 0) || a == engine::math::Zero) return;
    engine::Transform* t = GetTransform();
    if (!hasStart) {
        startRotation = t->LocalRotation();
        hasStart = true;
    }
    if (swingDegrees > 0) {
        if (!(swingSeconds > 0)) return;
        time = std::fmod(time + deltaTime, swingSeconds);
        // With swingDegrees 30 and swingSeconds 2, it stands at 30 after 0.5 s, at 0 after 1 s and
        // at -30 after 1.5 s.
        angle = swingDegrees * std::sin(time / swingSeconds * 2 * 3.14159265f);
    } else {
        // The angle builds on its last value, so one bad rate would spoil it for good.
        if (!std::isfinite(degreesPerSecond)) return;
        angle = std::fmod(angle + degreesPerSecond * deltaTime, 360.0f);
    }
    t->SetLocalRotation(startRotation * engine::math::AngleAxis(angle, a));
}

}  // namespace game
