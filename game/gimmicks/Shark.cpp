/*
 * Each world step runs in a fixed order: the bite cooldown counts down, FindPrey picks a character
 * from the water's list of bodies, Chase turns and moves the shark, and TryBite tests the mouth
 * where it now is. The ObjectMover on the same object is stopped when a chase begins and started
 * when it ends, so the two do not both drive the transform. Biting does not depend on chasing: a
 * patrolling shark bites too.
 */
#include "game/gimmicks/Shark.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/gimmicks/Buoyancy.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/ragdoll/ManPart.h"

#include <cmath>

namespace game {

void Shark::Reflect(engine::FieldList& f) {
    f("water", water);
    f("mouth", mouth);
    f("biteRadius", biteRadius);
    f("bitePowerMin", bitePowerMin);
    f("bitePowerMax", bitePowerMax);
    f("biteInterval", biteInterval);
    f("chaseRadius", chaseRadius);
    f("chaseSpeed", chaseSpeed);
    f("chaseTurnSpeed", chaseTurnSpeed);
    f("onBite", onBite);
}

engine::Vec3 Shark::MouthPosition() const { return GetTransform()->TransformPoint(mouth); }

void Shark::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Advance(engine::Time::FixedDeltaTime());
}

void Shark::Advance(float deltaTime) {
    if (!(deltaTime > 0)) return;
    if (biteCooldown > 0) biteCooldown -= deltaTime;
    ObjectMover* mover = GetGameObject()->GetComponent<ObjectMover>();
    engine::Vec3 target;
    const bool prey = FindPrey(target);
    if (prey) {
        // Done only as the chase begins; chasing remembers that the mover has to be started again.
        if (!chasing && mover) mover->StopMoving();
        chasing = true;
        Chase(target, deltaTime);
    } else if (chasing) {
        chasing = false;
        // The mover kept its target while stopped, so a waypoint path goes on to the same point
        // from here.
        if (mover) mover->StartMoving();
    }
    TryBite();
}

bool Shark::FindPrey(engine::Vec3& outTarget) {
    Buoyancy* w = water.Get();
    if (!w || !(chaseRadius > 0)) return false;
    const engine::Vec3 me = GetTransform()->Position();
    // Squared distances are compared, and best shrinks with each find so that the nearest wins.
    // With chaseRadius 6 it starts at 36; a character 3 across and 4 along gives 25 and is taken.
    // outTarget is written only when something is found.
    float best = chaseRadius * chaseRadius;
    bool found = false;
    w->Inside().ForEach([&](const BodiesInVolume::Entry& e, engine::Rigidbody& b) {
        if (!e.character) return;
        const engine::Vec3 p = b.WorldCenterOfMass();
        const engine::Vec3 d{p.x - me.x, 0, p.z - me.z};
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            outTarget = p;
            found = true;
        }
    });
    return found;
}

void Shark::Chase(const engine::Vec3& target, float deltaTime) {
    engine::Transform* t = GetTransform();
    const engine::Vec3 pos = t->Position();
    // Swim level at its own depth: aim the mouth, not the body, at the prey.
    const engine::Vec3 to = engine::math::HorizontalDirection(target - pos);
    // Prey straight above or below gives no heading, so it neither turns nor moves.
    if (to == engine::math::Zero) return;
    const engine::Quat want = engine::math::LookRotation(to);
    const float angle = engine::math::Angle(t->Rotation(), want);
    const float maxTurn = std::max(chaseTurnSpeed, 0.0f) * deltaTime;
    // At 240 degrees per second a step of 0.02 s allows 4.8 degrees, so a turn of 24 is slerped by
    // 0.2.
    if (angle > 0) t->SetRotation(angle <= maxTurn ? want : engine::math::Slerp(t->Rotation(), want, maxTurn / angle));
    const engine::Vec3 flat{target.x - pos.x, 0, target.z - pos.z};
    // Stops the body short by the length of the mouth offset: with prey 4 m away and the mouth 1.2
    // m out, 2.8 m are left to swim. Nearer than that it only turns.
    const float reach = std::max(glm::length(flat) - glm::length(mouth), 0.0f);
    // It moves the way it faces, not straight at the prey, so it swims a curve while still
    // turning.
    engine::Vec3 next = pos + t->Forward() * std::min(std::max(chaseSpeed, 0.0f) * deltaTime, reach);
    next.y = pos.y;
    // Never out of its water.
    if (Buoyancy* w = water.Get(); w && !w->Contains(next)) return;
    // When the move is refused the turn above still stands, so it goes on facing its prey from the
    // water's edge.
    t->SetPosition(next);
}

bool Shark::TryBite() {
    if (biteCooldown > 0 || !(biteRadius > 0)) return false;
    const engine::Vec3 m = MouthPosition();
    // Fills at most the 64 places of hits, and n says how many of them count this time.
    const int n = engine::Physics::OverlapSphereNonAlloc(m, biteRadius, hits, engine::Physics::AllLayers,
                                                         engine::Physics::QueryTriggerInteraction::Ignore,
                                                         GetTransform());
    bool prey = false;
    for (int i = 0; i < n && !prey; ++i) {
        const engine::Rigidbody* b = hits[size_t(i)] ? hits[size_t(i)]->AttachedRigidbody() : nullptr;
        // Only a body whose own object has a ManPart sets off a bite, and the first one found is
        // enough.
        prey = b && b->GetGameObject()->GetComponent<ManPart>();
    }
    if (!prey) return false;
    GimmickUtilities::ApplyAreaDamage(m, biteRadius, bitePowerMin, bitePowerMax);
    // Set only after a bite, so a miss is tried again on the next step. Cooldown and count are
    // both updated before onBite, so listeners see this bite already counted.
    biteCooldown = biteInterval;
    ++bites;
    onBite.Emit();
    return true;
}

}  // namespace game
