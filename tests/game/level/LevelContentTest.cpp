// The authored levels: every level that a level table names loads and runs with the real
// templates. Each starts with no input for a few seconds: every spawner spawns, the ids count
// 1, 2, ..., every spawn point stands on ground, nothing becomes NaN, nobody dies standing, no
// error is logged, and a field with a blade or a laser prepares the characters for cuts.
#include "game/level/LevelFixture.h"

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/Laser.h"
#include "game/ragdoll/Man.h"

#include <array>
#include <set>

using engine::Vec3;
using game::Level;
using namespace level_test;

namespace {

const char* const kTableNames[] = {"0", "53ma2", "55ma"};

// Whether a ray straight down through a spawn point meets a Ground collider within 0.25 m of it.
// The ray starts 1.5 m up and sees through the character standing there.
bool GroundUnder(const Vec3& at) {
    std::array<engine::RaycastHit, 64> hits;
    const int n = engine::Physics::RaycastNonAlloc(at + Vec3(0, 1.5f, 0), {0, -1, 0}, hits, 3.0f,
                                                   engine::Physics::DefaultRaycastLayers,
                                                   engine::Physics::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
        const engine::RaycastHit& h = hits[static_cast<size_t>(i)];
        const bool ground = h.collider && h.collider->GetGameObject()->GetComponent<game::Ground>();
        if (ground && std::abs(h.point.y - at.y) < 0.25f) return true;
    }
    return false;
}

// Whether a character was started for cuts: its tackle trigger moves to the "TackleTrigger" layer.
bool PreparedForCuts(const engine::GameObject& character) {
    const game::Man* man = character.GetComponent<game::Man>();
    const engine::Collider* trigger = man ? man->Parts().TriggerCollider() : nullptr;
    return trigger && trigger->GetGameObject()->Layer() == engine::Layers::NameToLayer("TackleTrigger");
}

bool BodiesFinite(const engine::GameObject& root) {
    std::vector<engine::Rigidbody*> bodies;
    root.GetComponentsInChildren(bodies, true);
    for (engine::Rigidbody* b : bodies)
        if (!engine::math::IsFinite(b->Position()) || !engine::math::IsFinite(b->Velocity())) return false;
    return true;
}

}  // namespace

class LevelContent : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
    }

    /// Every level name of every table, listed order, loop list and challenger levels, each once.
    std::vector<std::string> AllLevelNames() {
        std::vector<std::string> names;
        std::set<std::string> seen;
        for (const char* t : kTableNames) {
            auto table = game::LevelTable::Load(t);
            EXPECT_TRUE(table) << t;
            if (!table) continue;
            EXPECT_FALSE(table->LevelNames().empty()) << t;
            EXPECT_FALSE(table->ExcludedLevelNames().empty()) << t << ": the list would not loop";
            for (const auto* list : {&table->LevelNames(), &table->ExcludedLevelNames(),
                                     &table->Settings().ChallengerSettings().LevelNames()})
                for (const std::string& n : *list)
                    if (seen.insert(n).second) names.push_back(n);
        }
        return names;
    }

    /// Loads and runs one level in a scene of its own; returns whether its field can cut.
    bool RunLevel(const std::string& name, float seconds) {
        engine::Scene levelScene{"LevelContent"};
        engine::Scene::SetActive(&levelScene);
        game::Main* levelMain = levelScene.CreateGameObject("Main")->AddComponent<game::Main>();
        levelMain->SetLevelTable(game::LevelTable::Load("0"));
        engine::Camera* cam = levelScene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
        auto playerPrefab = levelMain->GetLevelTable()->LoadPlayerPrefab();
        auto prefab = engine::Resources::Load<engine::Template>("Levels/" + name);
        EXPECT_TRUE(prefab && playerPrefab);
        if (!prefab || !playerPrefab) return false;

        engine::LogCapture log;
        engine::GameObject* root = engine::Instantiate(*prefab);
        Level* lvl = root ? root->GetComponent<Level>() : nullptr;
        EXPECT_NE(lvl, nullptr) << "the template's root holds no Level";
        if (!lvl) return false;
        lvl->ManualStart(*levelMain, nullptr, cam, playerPrefab.get(), {}, nullptr, nullptr, nullptr, nullptr, false,
                         false, false);

        // Every spawner spawned, ids in spawner order.
        std::vector<game::EnemySpawner*> spawners;
        root->GetComponentsInChildren(spawners);
        std::vector<game::Enemy*> enemies;
        lvl->Enemies().ForEach([&](game::Enemy& e) { enemies.push_back(&e); });
        EXPECT_FALSE(spawners.empty());
        EXPECT_EQ(enemies.size(), spawners.size());
        for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(enemies[i]->Id(), static_cast<int>(i) + 1);
        game::Player* player = lvl->GetPlayer();
        EXPECT_NE(player, nullptr);
        if (!player) return false;

        // Cutting is on for every character exactly when the field holds a blade or a laser.
        const bool canCut =
            root->GetComponentInChildren<game::Cutter>(true) || root->GetComponentInChildren<game::Laser>(true);
        EXPECT_EQ(PreparedForCuts(*player->GetGameObject()), canCut) << "player";
        for (game::Enemy* e : enemies) EXPECT_EQ(PreparedForCuts(*e->GetGameObject()), canCut) << "enemy " << e->Id();

        // Run without input: the player stands, so do the enemies that wait for him.
        engine::PhysicsWorld& world = engine::PhysicsWorld::Of(levelScene);
        const int steps = static_cast<int>(seconds / dt);
        for (int i = 0; i < steps; ++i) {
            lvl->ManualFixedUpdate(dt, false, {0.5f, 0.5f}, 100, nullptr);
            world.Simulate(dt);
            if (i % 2 == 1) lvl->ManualUpdate(2 * dt, nullptr, nullptr);
            if (i == 0) {
                std::vector<game::PlayerSpawner*> playerSpawners;
                root->GetComponentsInChildren(playerSpawners);
                EXPECT_EQ(playerSpawners.size(), 1u);
                for (auto* s : playerSpawners)
                    EXPECT_TRUE(GroundUnder(s->GetTransform()->Position())) << "player spawner";
                for (auto* s : spawners)
                    EXPECT_TRUE(GroundUnder(s->GetTransform()->Position())) << s->GetGameObject()->Name();
            }
        }

        EXPECT_TRUE(BodiesFinite(*root));
        EXPECT_TRUE(engine::math::IsFinite(cam->GetTransform()->Position()));
        EXPECT_FALSE(player->IsDead());
        for (game::Enemy* e : enemies) EXPECT_FALSE(e->IsDead()) << "enemy " << e->Id();
        EXPECT_EQ(lvl->State(), Level::StateType::None);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0);
        for (const auto& entry : log.Entries())
            if (entry.level == engine::LogLevel::Error || entry.level == engine::LogLevel::Exception)
                ADD_FAILURE() << entry.text;

        lvl->ManualOnDestroy();
        engine::Scene::SetActive(&scene);
        return canCut;
    }
};

TEST_F(LevelContent, EveryListedLevelSpawnsAndStandsForThreeSeconds) {
    const std::vector<std::string> names = AllLevelNames();
    ASSERT_GE(names.size(), 12u);
    int cutLevels = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (RunLevel(name, 3.0f)) ++cutLevels;
    }
    // The blade and laser levels are where limbs come off.
    EXPECT_GE(cutLevels, 2);
}
