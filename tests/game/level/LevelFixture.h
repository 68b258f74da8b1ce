#pragma once
// Shared fixture of the level and enemy tests: a running scene with a driver, a camera and a level
// object, the real templates (Players/Player0 with a Player, Enemies/Enemy) and two stand-ins, an
// enemy without a body whose death the test decides and a controller whose pose the test sets.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/UiLayout.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyTypes.h"
#include "game/flow/LevelTable.h"
#include "game/flow/Main.h"
#include "game/gimmicks/GimmickTypes.h"
#include "game/level/EnemySpawner.h"
#include "game/level/Level.h"
#include "game/level/LevelTypes.h"
#include "game/level/PlayerSpawner.h"
#include "game/player/Player.h"
#include "game/player/PlayerTypes.h"
#include "game/ragdoll/ManControl.h"
#include "game/ragdoll/RagdollTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace level_test {

/// An enemy with no body: stands where it is put, dies when told, and notes its calls.
class StubEnemy final : public game::Enemy {
    ZB_COMPONENT(StubEnemy)
public:
    void ManualStart(game::Level&, std::int32_t id, bool, bool, bool, std::int32_t, const game::ChallengerProfile*) override {
        SetId(id);
        SetPosition(GetTransform()->Position());
    }
    void ManualFixedUpdate(float, game::Player*) override {
        ++fixedUpdates;
        if (calls) calls->push_back("enemy" + std::to_string(Id()));
    }
    void ManualUpdate(float, engine::Camera*) override { ++updates; }
    int fixedUpdates = 0;
    int updates = 0;
    std::vector<std::string>* calls = nullptr;
};

/// A ragdoll controller without a body: its pose is whatever the test sets.
class StubControl final : public game::ManControl {
    ZB_COMPONENT(StubControl)
};

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderTypes();
        game::RegisterRagdollTypes();
        game::RegisterLevelTypes();
        game::RegisterEnemyTypes();
        game::RegisterGimmickTypes();
        engine::ComponentRegistry::Register<game::Player>();
        // The archer player's projectile and the challenger's label.
        game::RegisterPlayerTypes();
        engine::RegisterUiTypes();
        engine::ComponentRegistry::Register<game::Main>();
        engine::ComponentRegistry::Register<StubEnemy>();
        engine::ComponentRegistry::Register<StubControl>();
        engine::Layers::Reset();
        engine::Resources::SetRoots({ZORBATEK_TEST_DATA "/level", engine::Resources::DefaultRoot()});
        engine::Scene::SetActive(&scene);
        main = scene.CreateGameObject("Main")->AddComponent<game::Main>();
        camera = scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
        UseSettings("{}");
    }
    void TearDown() override {
        engine::Scene::SetActive(nullptr);
        engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
    }

    /// The driver's settings from a GameSettings JSON object.
    void UseSettings(const std::string& gameSettingsJson) {
        auto table = std::make_shared<game::LevelTable>();
        engine::ReadContext ctx;
        engine::ReadRecord(*table, engine::Json::parse("{\"settings\": " + gameSettingsJson + "}"), ctx);
        main->SetLevelTable(table);
    }
    /// An enemy spawn point under the level.
    game::EnemySpawner* AddEnemySpawner(const std::string& prefabName, const engine::Vec3& position) {
        engine::GameObject* g = scene.CreateGameObject("EnemySpawner", levelObject->GetTransform());
        g->GetTransform()->SetPosition(position);
        auto* s = g->AddComponent<game::EnemySpawner>();
        s->prefabName = prefabName;
        return s;
    }
    /// The player spawn point under the level.
    game::PlayerSpawner* AddPlayerSpawner(const engine::Vec3& position, const engine::Quat& rotation = {1, 0, 0, 0}) {
        engine::GameObject* g = scene.CreateGameObject("PlayerSpawner", levelObject->GetTransform());
        g->GetTransform()->SetPositionAndRotation(position, rotation);
        return g->AddComponent<game::PlayerSpawner>();
    }
    /// A player template whose controller is a StubControl.
    static std::shared_ptr<engine::Template> StubPlayerTemplate() {
        auto t = std::make_shared<engine::Template>();
        engine::GameObject* root = t->Prototypes().CreateGameObject("StubPlayer");
        auto* c = root->AddComponent<StubControl>();
        root->AddComponent<game::Player>()->control = c;
        t->SetRoot(root);
        return t;
    }
    /// Start the level with a player template (null: none) and the driver's other defaults.
    void Start(const engine::Template* playerPrefab) {
        level->ManualStart(*main, nullptr, camera, playerPrefab, {}, nullptr, nullptr, nullptr, nullptr, false, false, false);
    }
    /// Start with the stub player standing on ground, at the spawner when there is one.
    StubControl* StartWithStubPlayer() {
        auto t = StubPlayerTemplate();
        Start(t.get());
        StubControl* c = Control();
        if (c) c->SetIsDetectingGround(true);
        return c;
    }
    StubControl* Control() const {
        game::Player* p = level->GetPlayer();
        return p ? dynamic_cast<StubControl*>(p->control.Get()) : nullptr;
    }
    std::vector<game::Enemy*> Spawned() {
        std::vector<game::Enemy*> out;
        level->Enemies().ForEach([&](game::Enemy& e) { out.push_back(&e); });
        return out;
    }
    void StepPhysics(int n = 1) {
        for (int i = 0; i < n; ++i) engine::PhysicsWorld::Of(scene).Simulate(dt);
    }

    static constexpr float dt = 1.0f / 120.0f;
    engine::Scene scene{"LevelTest"};
    game::Main* main = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* levelObject = nullptr;
    game::Level* level = nullptr;
};

}  // namespace level_test
