#pragma once
// The ragdoll benchmarks' scene: tuned humanoids in a row on a large static ground, started and
// ready to step; their controllers driven together towards a point ahead of each.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/RagdollTypes.h"

#include <vector>

namespace bench {

/// count ragdolls spacing metres apart along +x, their controllers and every rigid body.
struct RagdollField {
    static constexpr float kStep = 1.0f / 120.0f;

    engine::Scene scene;
    std::vector<game::ManControl0*> controls;
    std::vector<engine::Rigidbody*> bodies;

    RagdollField(const char* name, int count, float spacing) : scene(name) {
        engine::Log::SetStderr(true, engine::LogLevel::Error);
        engine::RegisterPhysicsComponents();
        game::RegisterRagdollTypes();
        engine::Scene::SetActive(&scene);
        engine::GameObject* ground = scene.CreateGameObject("Ground");
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({4000, 1, 4000});
        ground->AddComponent<game::Ground>();
        auto t = engine::Resources::Load<engine::Template>("Characters/TunedHumanoid");
        for (int i = 0; t && i < count; ++i) {
            engine::GameObject* root = engine::Instantiate(*t, {spacing * static_cast<float>(i), 0, 0}, engine::math::Identity);
            auto* c = root->GetComponent<game::ManControl0>();
            c->ManualStart(nullptr, false);
            controls.push_back(c);
            root->GetComponentsInChildren(bodies);
        }
        engine::PhysicsWorld::Of(scene).Sync();
    }
    ~RagdollField() { engine::Scene::SetActive(nullptr); }
    RagdollField(const RagdollField&) = delete;
    RagdollField& operator=(const RagdollField&) = delete;

    /// One controller step of every ragdoll in motion, each running towards 10 m ahead of itself.
    void Control(game::ManControl::Motion motion) {
        for (game::ManControl0* c : controls) {
            const engine::Vec3 p = c->Position();
            c->ManualFixedUpdate(kStep, motion, {p.x, 0, p.z + 10}, 1);
        }
    }
    /// One physics step.
    void Simulate() { engine::PhysicsWorld::Of(scene).Simulate(kStep); }
};

}  // namespace bench
