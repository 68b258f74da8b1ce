// Cost of one physics step of a running level with eight enemies of mixed kinds (two random
// walkers, two runaways, two archers and two challengers) against eight standard enemies, each
// on the default field with the player (the tuned humanoid with a Player) in the middle and the
// camera of generation 24. A step is the level's logic and then the world, as the driver runs
// it. Every 10 s of play the level is built anew (not timed), so that the figures are those of a
// level in progress: walkers and runaways on their way, archers drawing and shooting. The third
// figure is the runaway's destination search alone.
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
#include "game/enemies/EnemyRunaway.h"
#include "game/player/Player.h"
#include "game/ragdoll/ManControl0.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 120.0f;
constexpr int kStepsPerLevel = 1200;

struct CastLevel {
    engine::Scene scene{"CastBench"};
    std::shared_ptr<engine::Template> playerTemplate;
    std::vector<std::string> kinds;
    game::Main* main = nullptr;
    engine::Camera* camera = nullptr;
    game::Level* level = nullptr;
    engine::GameObject* levelObject = nullptr;
    int steps = 0;

    explicit CastLevel(std::vector<std::string> enemyKinds) : kinds(std::move(enemyKinds)) {
        engine::Log::SetStderr(true, engine::LogLevel::Error);
        app::RegisterAllTypes();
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
    ~CastLevel() { engine::Scene::SetActive(nullptr); }

    void Build() {
        if (levelObject) engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
        for (size_t i = 0; i < kinds.size(); ++i) {
            const float a = 0.785f * static_cast<float>(i);
            engine::GameObject* s = scene.CreateGameObject("EnemySpawner", levelObject->GetTransform());
            s->GetTransform()->SetPosition({6 * std::sin(a), 0, 6 * std::cos(a)});
            s->AddComponent<game::EnemySpawner>()->prefabName = kinds[i];
        }
        level->ManualStart(*main, nullptr, camera, playerTemplate.get(), {}, nullptr, nullptr, nullptr, nullptr, false,
                           false, false);
        steps = 0;
    }
    // The player presses once (the standard enemies wait for that) and then stands his ground.
    void Step() {
        level->ManualFixedUpdate(kStep, steps == 1, {0.5f, 0.5f}, 100, nullptr);
        if (steps % 2 == 0) level->ManualUpdate(2 * kStep, nullptr, nullptr);
        ++steps;
        engine::PhysicsWorld::Of(scene).Simulate(kStep);
        scene.ProcessDestroyQueue();
    }
    void RebuildIfDue(benchmark::State& state) {
        if (steps < kStepsPerLevel) return;
        state.PauseTiming();
        Build();
        state.ResumeTiming();
    }
};

void Run(benchmark::State& state, std::vector<std::string> kinds) {
    CastLevel r(std::move(kinds));
    for (auto _ : state) {
        r.RebuildIfDue(state);
        r.Step();
    }
}

void BM_EightStandardEnemies(benchmark::State& state) { Run(state, std::vector<std::string>(8, "Enemy")); }

void BM_EightMixedEnemies(benchmark::State& state) {
    Run(state, {"EnemyRandomWalk", "EnemyRunaway", "EnemyArcher", "EnemyChallenger", "EnemyRandomWalk", "EnemyRunaway",
                "EnemyArcher", "EnemyChallenger"});
}

// The runaway's search for its destination on open ground, where every one of its 16 scans runs
// its full 10 m: the dearest single step of the mixed level.
void BM_RunawaySearchOnOpenGround(benchmark::State& state) {
    CastLevel r({"EnemyRunaway"});
    for (int i = 0; i < 10; ++i) r.Step();
    game::EnemyRunaway* e = nullptr;
    r.level->Enemies().ForEach([&](game::Enemy& x) { e = dynamic_cast<game::EnemyRunaway*>(&x); });
    game::Player* p = r.level->GetPlayer();
    for (auto _ : state) benchmark::DoNotOptimize(e->FindRunawayTarget(p));
}

}  // namespace

BENCHMARK(BM_RunawaySearchOnOpenGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightStandardEnemies)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_EightMixedEnemies)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK_MAIN();
