/*
 * Gives each physics test its own active scene, in which the builders create their objects, and
 * steps that scene's world by hand at a fixed rate. Contact messages raised by those steps, or by
 * tearing objects down, reach the logging component, which appends them to lists shared by its
 * instances. Tests then count exact lines in the journal. Set-up must run before a builder is
 * used, since it registers the component types, empties the lists and activates the scene.
 */
#pragma once
// Shared fixture of the physics tests: a running scene, the physics types registered, default
// settings, and small builders for grounds, balls, boxes and capsules.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <string>
#include <vector>

namespace physics_test {

/// Writes every contact message it gets into a shared journal as "object:Kind:other".
class ContactLog : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(ContactLog)
public:
    // Static, so lines written while a scene is being destroyed can still be read after its
    // components are gone.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> j;
        return j;
    }
    static std::vector<engine::Vec3>& RelativeVelocities() {
        static std::vector<engine::Vec3> v;
        return v;
    }
    static std::vector<engine::ContactPoint>& Points() {
        static std::vector<engine::ContactPoint> p;
        return p;
    }
    // Velocities pile up, one per message, while the points are replaced, so Points holds the
    // contacts of the latest enter only.
    void OnCollisionEnter(const engine::Collision& c) override {
        Note("CollisionEnter", *c.collider);
        RelativeVelocities().push_back(c.relativeVelocity);
        Points().assign(c.contacts.begin(), c.contacts.end());
    }
    void OnTriggerEnter(engine::Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerExit(engine::Collider& other) override { Note("TriggerExit", other); }
    // The receiver's name comes first: a ball entering a zone writes "ball:TriggerEnter:zone", and
    // a log on the zone adds its own mirrored line.
    void Note(const char* what, engine::Collider& other) {
        Journal().push_back(GetGameObject()->Name() + ":" + what + ":" + other.GetGameObject()->Name());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // Runs before each test, so the registrations are repeated; the static lists would otherwise
    // carry lines over from the previous test.
    void SetUp() override {
        engine::RegisterPhysicsComponents();
        engine::ComponentRegistry::Register<ContactLog>();
        engine::Layers::Reset();
        ContactLog::Journal().clear();
        ContactLog::RelativeVelocities().clear();
        ContactLog::Points().clear();
        engine::Scene::SetActive(&scene);
    }
    // The scene member is destroyed after this, with the fixture, so it is no longer the active
    // one by then.
    void TearDown() override { engine::Scene::SetActive(nullptr); }

    static constexpr float dt = 1.0f / 120.0f;
    engine::Scene scene{"PhysicsTest"};

    engine::PhysicsWorld* World() { return &engine::PhysicsWorld::Of(scene); }
    // 120 steps make one simulated second, so Step(12) covers 0.1 s.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) World()->Simulate(dt);
    }

    /// A static box whose top face is at y = 0.
    engine::GameObject* Ground(const std::string& name = "ground", engine::Vec3 size = {40, 1, 40}) {
        engine::GameObject* g = engine::GameObject::Create(name);
        // The box is centred on its position: a height of 1 puts the centre at -0.5 and the top at
        // 0.
        g->GetTransform()->SetPosition({0, -size.y / 2, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize(size);
        return g;
    }
    /// A dynamic ball.
    engine::Rigidbody* Ball(const std::string& name, engine::Vec3 pos, float radius = 0.5f, float mass = 1) {
        engine::GameObject* g = engine::GameObject::Create(name);
        g->GetTransform()->SetPosition(pos);
        g->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        auto* rb = g->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    /// A dynamic box.
    engine::Rigidbody* Box(const std::string& name, engine::Vec3 pos, engine::Vec3 size = {1, 1, 1}, float mass = 1) {
        engine::GameObject* g = engine::GameObject::Create(name);
        g->GetTransform()->SetPosition(pos);
        g->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* rb = g->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    /// A static trigger box.
    engine::BoxCollider* TriggerBox(const std::string& name, engine::Vec3 pos, engine::Vec3 size) {
        engine::GameObject* g = engine::GameObject::Create(name);
        g->GetTransform()->SetPosition(pos);
        auto* b = g->AddComponent<engine::BoxCollider>();
        b->size = size;
        b->isTrigger = true;
        // Comes after both direct field writes, so it sees the final size and trigger flag.
        b->Refresh();
        return b;
    }
};

inline int Count(const std::vector<std::string>& j, const std::string& line) {
    int n = 0;
    // Adds 1 for each line equal as a whole, so repeated messages show up as a count above 1.
    for (auto& l : j) n += l == line;
    return n;
}

}  // namespace physics_test
