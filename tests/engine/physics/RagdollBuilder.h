/*
 * Assembles jointed bodies into a ragdoll for physics tests. Part makes one capsule body whose
 * transform origin is the joint it turns about, and Joint then ties that body to another with
 * twist and swing limits. BuildRagdoll makes the hips first, because the limbs are created under
 * it or under a limb already made. A thigh or upper arm then serves both as parent and as joint
 * anchor for the limb below it.
 */
#pragma once
// A ten-body ragdoll of capsules and a box, with the proportions and masses of a 1.71 m,
// 67.6 kg body; every limb hangs from its joint and mirrors the joint tree in the hierarchy.
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"

#include <string>

namespace physics_test {

inline engine::Rigidbody* Part(engine::GameObject* parent, const std::string& name, engine::Vec3 worldJoint,
                               float radius, float length, float mass) {
    engine::GameObject* g = engine::GameObject::Create(name, parent ? parent->GetTransform() : nullptr);
    g->GetTransform()->SetPosition(worldJoint);
    auto* c = g->AddComponent<engine::CapsuleCollider>();
    c->radius = radius;
    c->height = length;
    // Puts the capsule's top end at the joint. A thigh of length 0.42 is centred at -0.21, so its
    // lower end lies at 0.86 - 0.42 = 0.44, where the leg's joint is placed.
    c->center = {0, -length / 2, 0};
    c->material.friction = 0.8f;
    c->Refresh();
    auto* rb = g->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    // A zero threshold keeps the body from falling asleep. The speed limit below is 20 pi, ten
    // turns a second, well above the default of 7.
    rb->SetSleepThreshold(0);
    rb->SetMaxAngularVelocity(62.831856f);
    return rb;
}

inline engine::CharacterJoint* Joint(engine::Rigidbody* body, engine::Rigidbody* parent, float lowTwist,
                                     float highTwist, float swing1, float swing2) {
    auto* j = body->GetGameObject()->AddComponent<engine::CharacterJoint>();
    j->axis = {1, 0, 0};
    j->swingAxis = {0, 0, 1};
    j->lowTwistLimit.limit = lowTwist;
    j->highTwistLimit.limit = highTwist;
    j->swing1Limit.limit = swing1;
    j->swing2Limit.limit = swing2;
    j->SetConnectedBody(parent);
    return j;
}

/// Builds the ragdoll with its feet at `base`; returns the hips.
inline engine::GameObject* BuildRagdoll(const std::string& name, engine::Vec3 base) {
    using engine::Vec3;
    engine::GameObject* hipsObj = engine::GameObject::Create(name);
    hipsObj->GetTransform()->SetPosition(base + Vec3(0, 1.12f, 0));
    auto* box = hipsObj->AddComponent<engine::BoxCollider>();
    box->size = {0.34f, 0.56f, 0.22f};
    box->material.friction = 0.8f;
    box->Refresh();
    auto* hips = hipsObj->AddComponent<engine::Rigidbody>();
    hips->SetMass(32);
    hips->SetSleepThreshold(0);
    hips->SetMaxAngularVelocity(62.831856f);
    engine::Rigidbody* head = Part(hipsObj, "Head", base + Vec3(0, 1.68f, 0), 0.12f, 0.28f, 5);
    // Part hangs a capsule below its joint, but the head stands above the neck, so its centre goes
    // up by half of 0.28.
    head->GetGameObject()->GetComponent<engine::CapsuleCollider>()->SetCenter({0, 0.14f, 0});
    Joint(head, hips, -30, 30, 30, 30);
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? -1.0f : 1.0f;
        std::string lr = side == 0 ? "L" : "R";
        engine::Rigidbody* thigh = Part(hipsObj, "Thigh" + lr, base + Vec3(0.10f * s, 0.86f, 0), 0.075f, 0.42f, 7.5f);
        Joint(thigh, hips, -110, 40, 40, 25);
        engine::Rigidbody* leg = Part(thigh->GetGameObject(), "Leg" + lr, base + Vec3(0.10f * s, 0.44f, 0), 0.06f, 0.44f, 4);
        // A twist range that ends at zero gives a hinge that bends one way: the knee takes 0 to
        // 140 and the elbow -145 to 0, both without swing.
        Joint(leg, thigh, 0, 140, 0, 0);
        engine::Rigidbody* upper = Part(hipsObj, "UpperArm" + lr, base + Vec3(0.23f * s, 1.36f, 0), 0.05f, 0.30f, 2.2f);
        Joint(upper, hips, -170, 60, 100, 60);
        engine::Rigidbody* fore = Part(upper->GetGameObject(), "Forearm" + lr, base + Vec3(0.23f * s, 1.06f, 0), 0.045f, 0.28f, 1.6f);
        Joint(fore, upper, -145, 0, 0, 0);
    }
    return hipsObj;
}

}  // namespace physics_test
