#pragma once
// Shared fixture of the player tests: the Players/Player0 ragdoll with a Player on its root, a
// level that takes its camera shakes, and enemies that are real EnemyNormal components, either
// bare objects at a position (steering only reads where they are) or on an enemy ragdoll.
#include "../ragdoll/RagdollFixture.h"

#include "engine/core/DrivenList.h"
#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "game/enemies/EnemyNormal.h"
#include "game/flow/CameraSettings.h"
#include "game/level/Level.h"
#include "game/player/Player.h"

#include <memory>
#include <vector>

namespace player_test {

/// The standard enemy, noting the damage it is dealt.
class RecordingEnemy final : public game::EnemyNormal {
    ZB_COMPONENT(RecordingEnemy)
public:
    void OnDamage(const engine::Vec3& damage) override {
        damages.push_back(damage);
        EnemyNormal::OnDamage(damage);
    }
    std::vector<engine::Vec3> damages;
};

/// Camera settings from their authored form.
inline game::CameraSettings Settings(const char* json) {
    game::CameraSettings s;
    engine::ReadContext ctx;
    engine::ReadRecord(s, engine::Json::parse(json), ctx);
    return s;
}

/// The horizontal direction at angle degrees (0 is +z, 90 is +x).
inline engine::Vec3 Heading(float angle) { return engine::math::AngleAxis(angle, engine::math::Up) * engine::math::Forward; }

class PlayerTest : public ragdoll_test::RagdollTest {
protected:
    void SetUp() override {
        RagdollTest::SetUp();
        engine::RegisterRenderTypes();  // the enemy template's trail
        engine::ComponentRegistry::Register<game::Player>();
        engine::ComponentRegistry::Register<game::EnemyNormal>();
        engine::ComponentRegistry::Register<RecordingEnemy>();
        levelComponent = level->AddComponent<game::Level>();
    }

    /// An empty level again, for the next case of a table.
    void Fresh() {
        enemies.Clear();
        engine::DestroyImmediate(level);
        if (camera) engine::DestroyImmediate(camera->GetGameObject());
        player = nullptr, camera = nullptr, root = nullptr, control = nullptr, man = nullptr;
        enemyCount = 0;
        level = scene.CreateGameObject("Level");
        keeper = level->AddComponent<ragdoll_test::PieceKeeper>();
        levelComponent = level->AddComponent<game::Level>();
    }

    /// Player0 at the origin facing +z, started with these camera settings and the enemies so far.
    game::Player* AddPlayer(const game::CameraSettings& settings) {
        if (!AddCharacter("Players/Player0", false)) return nullptr;
        player = root->AddComponent<game::Player>();
        player->control = control;
        player->ManualStart(*levelComponent, settings, enemies, true, {});
        return player;
    }

    /// A bare standard enemy at a position: steering reads nothing else of it.
    RecordingEnemy* AddEnemy(const engine::Vec3& position) {
        engine::GameObject* go = scene.CreateGameObject("Enemy", level->GetTransform());
        go->GetTransform()->SetPosition(position);
        auto* e = go->AddComponent<RecordingEnemy>();
        e->SetId(++enemyCount);
        enemies.Add(e);
        return e;
    }

    /// The Enemies/Enemy template at a position, facing -z (towards the origin), started as the
    /// level starts it. Its own standard enemy, with every authored value, is cloned as a
    /// RecordingEnemy: a second enemy added beside it would never be the one the contacts find.
    RecordingEnemy* AddEnemyBody(const engine::Vec3& position) {
        auto t = engine::Resources::Load<engine::Template>("Enemies/Enemy");
        EXPECT_TRUE(t);
        if (!t) return nullptr;
        engine::ComponentRegistry::Register(game::EnemyNormal::StaticTypeName,
                                            [] { return std::make_unique<RecordingEnemy>(); });
        engine::GameObject* go =
            engine::Instantiate(*t, position, engine::math::AngleAxis(180, engine::math::Up), level->GetTransform());
        engine::ComponentRegistry::Register<game::EnemyNormal>();
        std::vector<game::Enemy*> found;
        go->GetComponents(found);
        EXPECT_EQ(found.size(), 1u) << "the template holds one enemy";
        auto* e = go->GetComponent<RecordingEnemy>();
        EXPECT_TRUE(e && e->control) << "the template's enemy drives its own ragdoll";
        if (!e || !e->control) return nullptr;
        e->ManualStart(*levelComponent, ++enemyCount, false, false, true, 24, nullptr);
        enemies.Add(e);
        return e;
    }

    /// A camera at a position looking at the origin.
    engine::Camera* AddCamera(const engine::Vec3& position) {
        engine::GameObject* go = scene.CreateGameObject("Camera");
        go->GetTransform()->SetPositionAndRotation(position, engine::math::LookRotation(-position));
        camera = go->AddComponent<engine::Camera>();
        return camera;
    }

    /// Signed angle of a heading from +z, degrees.
    static float AngleOf(const engine::Vec3& v) { return engine::math::SignedAngleUp(engine::math::Forward, v); }

    /// One physics step of the player (pointer in normalized screen units), then of the world.
    void PlayerStep(bool down, engine::Vec2 pointer = {0, 0}, bool stepWorld = true) {
        player->ManualFixedUpdate(dt, down, pointer, 100, enemies, camera);
        if (stepWorld) Step();
    }
    /// The end of a rendered frame.
    void FrameEnd() { player->ManualUpdate(dt, enemies, nullptr); }

    game::Level* levelComponent = nullptr;
    game::Player* player = nullptr;
    engine::Camera* camera = nullptr;
    engine::DrivenList<game::Enemy> enemies;
    int enemyCount = 0;
};

}  // namespace player_test
