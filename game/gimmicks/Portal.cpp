/*
 * A collider entering the trigger leads to Send, which finds the root of its tree of bodies,
 * places that root at the exit and turns the velocity of each non-kinematic body to match. Both
 * portals then hold the root in their recent lists, and Send refuses a root that either of them
 * still holds. FixedUpdate runs those holds down through Advance.
 */
#include "game/gimmicks/Portal.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace game {

void Portal::Reflect(engine::FieldList& f) {
    f("exit", exit);
    f("exitOffset", exitOffset);
    f("minExitSpeed", minExitSpeed);
    f("cooldownSeconds", cooldownSeconds);
    f("onTeleport", onTeleport);
}

engine::Transform* Portal::TreeRoot(engine::Rigidbody& body) {
    engine::Transform* root = body.GetTransform();
    // The climb goes on to the top of the hierarchy and passes over parents without a body, so a
    // gap between two bodies does not split the tree.
    for (engine::Transform* t = root->Parent(); t; t = t->Parent())
        if (t->GetGameObject()->GetComponent<engine::Rigidbody>()) root = t;
    return root;
}

bool Portal::IsCoolingDown(const engine::Transform* root) const {
    return std::any_of(recent.begin(), recent.end(), [&](const Recent& r) { return r.root.Get() == root; });
}

void Portal::Hold(engine::Transform* root) {
    // A root already listed has its time refilled, which keeps one entry per tree.
    for (Recent& r : recent)
        if (r.root.Get() == root) {
            r.left = cooldownSeconds;
            return;
        }
    recent.push_back({root, cooldownSeconds});
}

void Portal::FixedUpdate() { Advance(engine::Time::FixedDeltaTime()); }

void Portal::Advance(float deltaTime) {
    for (Recent& r : recent) r.left -= deltaTime;
    // Entries whose object is gone are dropped along with the expired ones.
    recent.erase(std::remove_if(recent.begin(), recent.end(), [](const Recent& r) { return !r.root || r.left <= 0; }),
                 recent.end());
}

void Portal::OnTriggerEnter(engine::Collider& other) {
    if (other.IsTrigger()) return;
    if (engine::Rigidbody* body = other.AttachedRigidbody()) Send(*body);
}

bool Portal::Send(engine::Rigidbody& body) {
    Portal* to = exit.Get();
    if (!to || to == this || body.IsKinematic()) return false;
    engine::Transform* root = TreeRoot(body);
    // The exit is asked as well, since the tree comes out near its trigger and could be sent
    // straight back. The hold also stops the other colliders of a ragdoll from sending it again as
    // they enter.
    if (IsCoolingDown(root) || to->IsCoolingDown(root)) return false;

    engine::Transform* from = GetTransform();
    engine::Transform* out = to->GetTransform();
    // In through this face, out of that one: a half turn about the exit's up between the two.
    const engine::Quat turn = out->Rotation() * engine::math::AngleAxis(180, engine::math::Up) * glm::inverse(from->Rotation());
    const engine::Vec3 outForward = out->Forward();

    engine::Vec3 offset = root->Position() - from->Position();
    // With forward (0, 0, 1), an offset of (0.5, 1, -0.3) becomes (0.5, 1, 0): how deep the root
    // was in the entry does not change how far out it appears.
    offset -= from->Forward() * glm::dot(offset, from->Forward());  // across the face only
    const engine::Vec3 position = out->Position() + turn * offset + outForward * to->exitOffset;
    // Checked before anything is changed, so a refused send leaves the bodies and cooldowns as
    // they were.
    if (!engine::math::IsFinite(position) || !engine::math::IsFinite(turn)) return false;

    bodies.clear();
    root->GetGameObject()->GetComponentsInChildren(bodies);
    // The tree's speed along the exit's face, raised to minExitSpeed.
    const engine::Vec3 lead = turn * body.Velocity();
    const float along = glm::dot(lead, outForward);
    // Measured on the body that entered and added alike to the whole tree, so its parts keep their
    // relative motion. With minExitSpeed 2 and 0.5 along the face, the boost is 1.5.
    const engine::Vec3 boost = along < to->minExitSpeed ? outForward * (to->minExitSpeed - along) : engine::math::Zero;

    root->SetPositionAndRotation(position, turn * root->Rotation());
    for (engine::Rigidbody* b : bodies) {
        if (b->IsKinematic()) continue;
        b->SetVelocity(turn * b->Velocity() + boost);
        b->SetAngularVelocity(turn * b->AngularVelocity());
        b->WakeUp();
    }
    // Both holds are set before the signal, so a listener that calls Send for the same tree gets
    // false.
    Hold(root);
    to->Hold(root);
    onTeleport.Emit();
    return true;
}

}  // namespace game
