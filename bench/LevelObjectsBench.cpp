// Cost of the level objects in one physics step: a 12 m pool with eight limp ragdolls and twelve
// crates in it, a shark patrolling it, a force field, a gravity well, a portal pair and a weight
// button over the same water. Objects times the objects' own fixed step (what they add to a
// level's step); Step adds the physics step of the same scene. Every 10 s the scene is built anew
// (not timed), so the bodies keep moving through the volumes instead of lying still.
#include <benchmark/benchmark.h>

#include "app/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/gimmicks/Buoyancy.h"
#include "game/gimmicks/ForceField.h"
#include "game/gimmicks/GravityField.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/gimmicks/Portal.h"
#include "game/gimmicks/PressableButton.h"
#include "game/gimmicks/Shark.h"
#include "game/ragdoll/Ground.h"

#include <memory>

namespace {

constexpr float kStep = 1.0f / 120.0f;
constexpr int kStepsPerBuild = 1200;

struct Pool {
    std::unique_ptr<engine::Scene> scene;
    int steps = 0;

    Pool() {
        engine::Log::SetStderr(true, engine::LogLevel::Error);
        app::RegisterAllTypes();
        engine::Time::SetFixedDeltaTime(kStep);
        Build();
    }
    ~Pool() { engine::Scene::SetActive(nullptr); }

    engine::GameObject* Add(const char* name, const engine::Vec3& p, const engine::Vec3& size, bool trigger) {
        engine::GameObject* g = scene->CreateGameObject(name);
        g->GetTransform()->SetPosition(p);
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return g;
    }

    void Build() {
        engine::Scene::SetActive(nullptr);
        scene = std::make_unique<engine::Scene>("LevelObjectsBench");
        engine::Scene::SetActive(scene.get());
        Add("Floor", {0, -2.5f, 0}, {40, 1, 40}, false)->AddComponent<game::Ground>();
        auto* water = Add("Water", {0, -1, 0}, {12, 2, 12}, true)->AddComponent<game::Buoyancy>();
        auto* wind = Add("Wind", {-3, 0, 0}, {6, 4, 12}, true)->AddComponent<game::ForceField>();
        wind->acceleration = {0, 0, 3};
        auto* well = Add("Well", {3, 0, 0}, {6, 4, 12}, true)->AddComponent<game::GravityField>();
        well->cancelWorldGravity = false;
        well->strength = 3;
        auto* a = Add("PortalA", {0, -1, 5.5f}, {12, 2, 0.5f}, true)->AddComponent<game::Portal>();
        auto* b = Add("PortalB", {0, -1, -5.5f}, {12, 2, 0.5f}, true)->AddComponent<game::Portal>();
        b->GetTransform()->SetRotation(engine::math::AngleAxis(180, engine::math::Up));
        a->exit = b;
        b->exit = a;
        Add("Button", {0, -1.5f, 0}, {4, 1, 4}, true)->AddComponent<game::PressableButton>();
        engine::GameObject* shark = Add("Shark", {-4, -1, -4}, {0.7f, 0.6f, 2.2f}, false);
        shark->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto* path = shark->AddComponent<game::ObjectMover>();
        path->waypoints = {{8, 0, 0}, {8, 0, 8}, {0, 0, 8}};
        path->loop = true;
        path->speed = 2;
        shark->AddComponent<game::Shark>()->water = water;

        auto body = engine::Resources::Load<engine::Template>("Characters/TunedHumanoid");
        for (int i = 0; i < 8; ++i)
            engine::Instantiate(*body, {-4.5f + 1.3f * float(i), -1.5f, 0.8f * float(i % 3) - 1}, engine::math::Identity, nullptr);
        for (int i = 0; i < 12; ++i) {
            engine::GameObject* c = Add("Crate", {-5 + 0.9f * float(i), 0.5f, 3 - 0.5f * float(i % 4)}, {0.6f, 0.6f, 0.6f}, false);
            c->AddComponent<engine::Rigidbody>()->SetMass(8);
        }
        steps = 0;
    }
    void Objects() {
        scene->FixedUpdate();
        ++steps;
    }
    void Simulate() { engine::PhysicsWorld::Of(*scene).Simulate(kStep); }
    void RebuildIfDue(benchmark::State& state) {
        if (steps < kStepsPerBuild) return;
        state.PauseTiming();
        Build();
        state.ResumeTiming();
    }
};

void BM_Objects(benchmark::State& state) {
    Pool p;
    for (auto _ : state) {
        p.RebuildIfDue(state);
        p.Objects();
        state.PauseTiming();
        p.Simulate();
        state.ResumeTiming();
    }
}

void BM_Step(benchmark::State& state) {
    Pool p;
    for (auto _ : state) {
        p.RebuildIfDue(state);
        p.Objects();
        p.Simulate();
    }
}

}  // namespace

BENCHMARK(BM_Objects)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK_MAIN();
