// Cost of one physics step of a running level: the player (the tuned humanoid with a Player), eight
// standard enemies (Enemies/Enemy) on the default field, the camera of generation 24, and the
// physics. Running steps the level's logic and then the world, as the driver does; Bare steps the
// world alone with the same bodies in the same state (the logic is run between timed steps so
// the bodies move as in the level). Every 10 s of play the level is built anew (not timed), so
// the figures stay those of a level in progress rather than of bodies lying about.
#include <benchmark/benchmark.h>

#include "app/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/flow/LevelTable.h"
#include "game/flow/Main.h"
#include "game/level/EnemySpawner.h"
#include "game/level/Level.h"
#include "game/player/Player.h"
#include "game/ragdoll/ManControl0.h"

#include <cmath>
#include <memory>

namespace {

constexpr float kStep = 1.0f / 120.0f;
constexpr int kStepsPerLevel = 1200;

struct RunningLevel {
    engine::Scene scene{"LevelBench"};
    std::shared_ptr<engine::Template> playerTemplate;
    game::Main* main = nullptr;
    engine::Camera* camera = nullptr;
    game::Level* level = nullptr;
    engine::GameObject* levelObject = nullptr;
    int steps = 0;

    RunningLevel() {
        engine::Log::SetStderr(true, engine::LogLevel::Error);
        app::RegisterAllTypes();
        engine::Scene::SetActive(&scene);
        // The player's body with a Player on it.
        auto body = engine::Resources::Load<engine::Template>("Characters/TunedHumanoid");
        playerTemplate = std::make_shared<engine::Template>();
        engine::GameObject* root = engine::InstantiateTree(*body->Root(), nullptr, &playerTemplate->Prototypes());
        auto* player = root->AddComponent<game::Player>();
        player->control = root->GetComponent<game::ManControl0>();
        player->fallDeathThreshold = 1;
        playerTemplate->SetRoot(root);

        main = scene.CreateGameObject("Main")->AddComponent<game::Main>();
        main->SetLevelTable(game::LevelTable::Load("0"));
        camera = scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
        Build();
    }
    ~RunningLevel() { engine::Scene::SetActive(nullptr); }

    void Build() {
        if (levelObject) engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
        for (int i = 0; i < 8; ++i) {
            const float a = 0.785f * static_cast<float>(i);
            engine::GameObject* s = scene.CreateGameObject("EnemySpawner", levelObject->GetTransform());
            s->GetTransform()->SetPosition({6 * std::sin(a), 0, 6 * std::cos(a)});
            s->AddComponent<game::EnemySpawner>();
        }
        level->ManualStart(*main, nullptr, camera, playerTemplate.get(), {}, nullptr, nullptr, nullptr, nullptr, false,
                           false, false);
        steps = 0;
    }
    // The player presses once (the enemies wait for that) and then stands his ground.
    void Logic() {
        level->ManualFixedUpdate(kStep, steps == 1, {0.5f, 0.5f}, 100, nullptr);
        if (steps % 2 == 0) level->ManualUpdate(2 * kStep, nullptr, nullptr);
        ++steps;
    }
    void Simulate() { engine::PhysicsWorld::Of(scene).Simulate(kStep); }
    void RebuildIfDue(benchmark::State& state) {
        if (steps < kStepsPerLevel) return;
        state.PauseTiming();
        Build();
        state.ResumeTiming();
    }
};

void BM_RunningLevelStep(benchmark::State& state) {
    RunningLevel r;
    for (auto _ : state) {
        r.RebuildIfDue(state);
        r.Logic();
        r.Simulate();
    }
}

void BM_BarePhysicsStep(benchmark::State& state) {
    RunningLevel r;
    for (auto _ : state) {
        r.RebuildIfDue(state);
        state.PauseTiming();
        r.Logic();
        state.ResumeTiming();
        r.Simulate();
    }
}

}  // namespace

BENCHMARK(BM_RunningLevelStep)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_BarePhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK_MAIN();
