#pragma once
// A level in progress for the level benchmarks: the player (the tuned humanoid with a Player) in
// the middle of the default field, enemies of the given templates on a 6 m ring around him, the
// camera of generation 24. Every 10 s of play the level is built anew (outside the timing), so
// that the figures are those of a level in progress rather than of bodies lying about.
#include <benchmark/benchmark.h>

#include "app/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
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
#include <string>
#include <vector>

namespace bench {

struct RunningLevel {
    static constexpr float kStep = 1.0f / 120.0f;
    static constexpr int kStepsPerLevel = 1200;

    engine::Scene scene{"LevelBench"};
    std::shared_ptr<engine::Template> playerTemplate;
    // Enemy template per spawner; "" is the spawner's default (the standard enemy).
    std::vector<std::string> kinds;
    game::Main* main = nullptr;
    engine::Camera* camera = nullptr;
    game::Level* level = nullptr;
    engine::GameObject* levelObject = nullptr;
    int steps = 0;

    explicit RunningLevel(std::vector<std::string> enemyKinds) : kinds(std::move(enemyKinds)) {
        engine::Log::SetStderr(true, engine::LogLevel::Error);
        app::RegisterAllTypes();
        // Every case starts from the same random state, so that the cases compared run the same
        // play (the enemies' and the ragdolls' draws shape where the bodies lie).
        engine::Random::InitState(1);
        engine::Scene::SetActive(&scene);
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
        for (size_t i = 0; i < kinds.size(); ++i) {
            const float a = 0.785f * static_cast<float>(i);
            engine::GameObject* s = scene.CreateGameObject("EnemySpawner", levelObject->GetTransform());
            s->GetTransform()->SetPosition({6 * std::sin(a), 0, 6 * std::cos(a)});
            auto* spawner = s->AddComponent<game::EnemySpawner>();
            if (!kinds[i].empty()) spawner->prefabName = kinds[i];
        }
        level->ManualStart(*main, nullptr, camera, playerTemplate.get(), {}, nullptr, nullptr, nullptr, nullptr, false,
                           false, false);
        steps = 0;
    }
    // The player presses once (the standard enemies wait for that) and then stands his ground.
    void Logic() {
        level->ManualFixedUpdate(kStep, steps == 1, {0.5f, 0.5f}, 100, nullptr);
        if (steps % 2 == 0) level->ManualUpdate(2 * kStep, nullptr, nullptr);
        ++steps;
    }
    void Simulate() { engine::PhysicsWorld::Of(scene).Simulate(kStep); }
    // One step as the driver runs it, with the frame's destruction of what the step removed.
    void Step() {
        Logic();
        Simulate();
        scene.ProcessDestroyQueue();
    }
    void RebuildIfDue(benchmark::State& state) {
        if (steps < kStepsPerLevel) return;
        state.PauseTiming();
        Build();
        state.ResumeTiming();
    }
};

}  // namespace bench
