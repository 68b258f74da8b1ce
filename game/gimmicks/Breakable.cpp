/*
 * Shatters its object into fragments on the first accepted request and pushes each one. OnHit and
 * BreakStill both feed Break, with the hit's velocity or with zero, and the broken flag makes
 * later requests do nothing.
 */
#include "game/gimmicks/Breakable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Material.h"
#include "game/gimmicks/BreakableShape.h"
#include "game/gimmicks/GimmickUtilities.h"

namespace game {

void Breakable::Reflect(engine::FieldList& f) {
    f("cutFaceMaterial", cutFaceMaterial);
    f("fragmentCountMin", fragmentCountMin);
    f("fragmentCountMax", fragmentCountMax);
    f.Handler("OnHit", &Breakable::OnHit);
    f.Handler("Break", &Breakable::BreakStill);
}

void Breakable::Awake() { EnsureBreakableCollider(*GetGameObject()); }

void Breakable::OnHit(const Gimmick::GimmickEventArgs& args) { Break(args.Velocity); }

void Breakable::BreakStill() { Break(engine::math::Zero); }

void Breakable::Break(const engine::Vec3& velocity) {
    if (broken) return;
    auto* body = GetGameObject()->GetComponent<engine::Rigidbody>();
    // Leaving before the flag is set means a bodiless object does not count as broken, and a later
    // call can still succeed.
    if (!body) return;
    // Marked first: one slam raises several contacts, and two ragdolls may report the same hit.
    broken = true;
    const auto fragments = GimmickUtilities::BreakObject(*body, fragmentCountMin, fragmentCountMax, cutFaceMaterial);
    // The velocity is applied as an impulse, so a lighter fragment gains more speed than a heavy
    // one.
    for (engine::Rigidbody* fragment : fragments) fragment->AddForce(velocity, engine::Rigidbody::ForceMode::Impulse);
}

}  // namespace game
