// Spawning and the outcome rule: the enemies' ids over the spawners that worked, the player at
// the first player spawner, the field and its fallback, and when a level is cleared or failed.
#include "game/level/LevelFixture.h"

#include "engine/physics/BoxCollider.h"
#include "game/enemies/EnemyNormal.h"
#include "game/enemies/EnemyTable.h"
#include "game/level/PhantomBlock.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/ManPart.h"

#include <ostream>

using game::Level;
using namespace level_test;

namespace {

// Checks what a level builds from its spawners, when it settles on cleared or failed, and what it
// drives per step and per frame. Tests put spawners under the level object first, because
// ManualStart spawns from them, and then read the enemies, the player and the captured log. Deaths
// are set as flags and judged by the next ManualUpdate. Rule tests use the bodiless stubs, while
// the tests on severed limbs and long runs load templates with real bodies.
std::shared_ptr<game::EnemyTable> Table(const char* json) {
    auto t = std::make_shared<game::EnemyTable>();
    engine::ReadContext ctx;
    engine::ReadRecord(*t, engine::Json::parse(json), ctx);
    return t;
}

// A phantom block that notes its steps in a shared call list.
class NotingBlock final : public game::PhantomBlock {
    ZB_COMPONENT(NotingBlock)
public:
    // The base step is not called, so no lifetime runs down here. The list must be set before the
    // level steps this block, since the pointer is used without a null check.
    void ManualFixedUpdate(float) override { calls->push_back("block"); }
    std::vector<std::string>* calls = nullptr;
};

}  // namespace

// Ids start at 1 and count spawned enemies, not spawners: of the four spawners the second and
// third fail, so the fourth yields id 2, not 4.
TEST_F(LevelTest, EnemyIdsNumberTheSpawnersThatWorked) {
    AddEnemySpawner("Enemy", {0, 0, 4});
    AddEnemySpawner("Missing", {1, 0, 4});
    AddEnemySpawner("NotAnEnemy", {2, 0, 4});
    AddEnemySpawner("Enemy", {3, 0, 4});
    // The capture has to exist before the start, because the spawners log while the level starts.
    engine::LogCapture log;
    StartWithStubPlayer();

    const auto enemies = Spawned();
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0]->Id(), 1);
    EXPECT_EQ(enemies[1]->Id(), 2);
    // The x of 3 ties id 2 to the fourth spawner; the failed ones stood at 1 and 2.
    EXPECT_NEAR(enemies[1]->GetTransform()->Position().x, 3, 1e-4);
    // A template that cannot be found is an error, one that holds no enemy only a warning. Neither
    // stops the spawners after it.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Enemy prefab not found: Missing"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Enemy prefab instantiation failed: NotAnEnemy"));
    // The template without an enemy leaves nothing behind in the level.
    std::vector<engine::BoxCollider*> boxes;
    levelObject->GetComponentsInChildren(boxes);
    for (auto* b : boxes) EXPECT_NE(b->GetGameObject()->Name(), "NotAnEnemy");
    // Each spawned enemy was started with the level: its controller drives a body.
    auto* normal = dynamic_cast<game::EnemyNormal*>(enemies[0]);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetLevel(), level);
}

TEST_F(LevelTest, EnemyTableRenamesTheSpawnersTemplates) {
    AddEnemySpawner("Alias", {0, 0, 4});
    auto table = Table(R"({"entries": [{"key": "Alias", "value": "Stub"}]})");
    auto t = StubPlayerTemplate();
    // Start always passes null for the enemy table, so this test calls ManualStart itself with the
    // table as the sixth argument.
    level->ManualStart(*main, nullptr, camera, t.get(), {}, table.get(), nullptr, nullptr, nullptr, false, false, false);
    const auto enemies = Spawned();
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_NE(dynamic_cast<StubEnemy*>(enemies[0]), nullptr);
}

TEST_F(LevelTest, PlayerStandsAtTheFirstSpawnerAndTakesItsOverride) {
    const engine::Quat turned = engine::math::AngleAxis(90, engine::math::Up);
    AddPlayerSpawner({2, 0, -3}, turned)->playerPrefabNameOverride = "LevelPlayer";
    AddPlayerSpawner({9, 0, 9});
    auto stub = StubPlayerTemplate();
    Start(stub.get());
    game::Player* p = level->GetPlayer();
    // Control() returns null both without a player and with a controller of another type.
    // Asserting the player first leaves only the second meaning for the check below.
    ASSERT_NE(p, nullptr);
    // The override's real body, not the stub the driver offered.
    EXPECT_EQ(Control(), nullptr);
    EXPECT_EQ(p->GetGameObject()->Name(), "LevelPlayer");
    // An x of 2 means the first spawner was used; the second stands at 9.
    EXPECT_NEAR(p->GetTransform()->Position().x, 2, 1e-4);
    EXPECT_LT(engine::math::Angle(p->GetTransform()->Rotation(), turned), 0.01f);
    EXPECT_EQ(p->GetLevel(), level);
}

TEST_F(LevelTest, MissingOverrideFallsBackToTheDriversPlayerSilently) {
    AddPlayerSpawner({1, 0, 1})->playerPrefabNameOverride = "NoSuchPlayer";
    engine::LogCapture log;
    StartWithStubPlayer();
    EXPECT_NE(Control(), nullptr);
    // Unlike a missing enemy template, a missing override is a normal case: the driver's player is
    // used and nothing is logged.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(LevelTest, MissingFieldFallsBackToTheDefaultField) {
    level->fieldPrefabName = "NoSuchField";
    engine::LogCapture log;
    // Starts as true so that the false expected below proves SpawnField writes the flag instead of
    // leaving it alone.
    bool cut = true;
    engine::GameObject* field = level->SpawnField(cut);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Name(), "Field_Default");
    EXPECT_EQ(field->GetTransform()->Parent(), levelObject->GetTransform());
    EXPECT_FALSE(cut);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Fieldが見つからないのでField_Defaultを使う"));

    level->fieldPrefabName = "Field_Blade";
    // The flag is false from the call before, so true can only come from this field.
    level->SpawnField(cut);
    EXPECT_TRUE(cut);
}

// --- The outcome --------------------------------------------------------------------------------

struct OutcomeCase {
    // Also becomes the test's name suffix through the generator below, so it must be unique and
    // hold only characters googletest allows there: letters and digits.
    const char* name;
    bool enemyDies;
    bool playerDies;
    Level::StateType expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutcomeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class LevelOutcome : public LevelTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(LevelOutcome, DecidedInTheFrameOfTheDeaths) {
    const OutcomeCase& c = GetParam();
    AddEnemySpawner("Stub", {0, 0, 3});
    AddEnemySpawner("Stub", {2, 0, 3});
    StartWithStubPlayer();
    const auto enemies = Spawned();
    ASSERT_EQ(enemies.size(), 2u);
    // With one of two enemies dead the level must stay undecided. This also makes enemies[1] the
    // last one alive, so its death alone can clear the level.
    enemies[0]->SetIsDead(true);
    level->ManualUpdate(dt, nullptr, nullptr);
    ASSERT_EQ(level->State(), Level::StateType::None);

    // Whatever dies, dies within one frame.
    if (c.enemyDies) enemies[1]->SetIsDead(true);
    if (c.playerDies) level->GetPlayer()->SetIsDead(true);
    level->ManualUpdate(dt, nullptr, nullptr);
    // When the last enemy and the player die in the same frame, clearing wins over failing.
    EXPECT_EQ(level->State(), c.expected);
    // The camera's forward direction is recorded only by a clear, so a failed or undecided level
    // has no value here.
    EXPECT_EQ(level->CameraForwardWhenCleared().has_value(), c.expected == Level::StateType::Cleared);

    if (c.expected == Level::StateType::None) return;
    // Decided once: a later death changes nothing.
    level->GetPlayer()->SetIsDead(true);
    // After a failure this leaves no enemy alive, which would clear the level if the outcome were
    // judged again. After a clear, the player's death tests the opposite change.
    enemies[1]->SetIsDead(true);
    level->ManualUpdate(dt, nullptr, nullptr);
    EXPECT_EQ(level->State(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelOutcome,
                         ::testing::Values(OutcomeCase{"NobodyDies", false, false, Level::StateType::None},
                                           OutcomeCase{"LastEnemyDies", true, false, Level::StateType::Cleared},
                                           OutcomeCase{"PlayerDies", false, true, Level::StateType::Failed},
                                           OutcomeCase{"BothInOneFrame", true, true, Level::StateType::Cleared}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no enemies there is none left alive, so the clear rule holds from the start, yet it still
// takes a ManualUpdate to apply it.
TEST_F(LevelTest, LevelWithoutEnemiesIsClearedInItsFirstFrame) {
    StartWithStubPlayer();
    level->ManualUpdate(dt, nullptr, nullptr);
    EXPECT_EQ(level->State(), Level::StateType::Cleared);
}

TEST_F(LevelTest, LevelWithoutPlayerFailsWithAnError) {
    // Clearing it would move the saved level index on every frame a player cannot be spawned.
    engine::LogCapture log;
    Start(nullptr);
    EXPECT_EQ(level->GetPlayer(), nullptr);
    level->ManualUpdate(dt, nullptr, nullptr);
    EXPECT_EQ(level->State(), Level::StateType::Failed);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no player"));
    level->ManualFixedUpdate(dt, true, {0.5f, 0.5f}, 100, nullptr);  // nothing to drive, nothing breaks
}

TEST_F(LevelTest, PlayerTemplateWithoutPlayerFailsTheLevel) {
    auto t = std::make_shared<engine::Template>();
    t->SetRoot(t->Prototypes().CreateGameObject("Nobody"));
    engine::LogCapture log;
    Start(t.get());
    level->ManualUpdate(dt, nullptr, nullptr);
    EXPECT_EQ(level->State(), Level::StateType::Failed);
    // The object made from the template must be removed again when it turns out to hold no Player.
    EXPECT_EQ(levelObject->GetTransform()->Find("Nobody"), nullptr);
}

TEST_F(LevelTest, ForceClearClearsAtOnce) {
    AddEnemySpawner("Stub", {0, 0, 3});
    StartWithStubPlayer();
    // The enemy is still alive and no ManualUpdate has run, so the state changes inside this call.
    // Unlike an ordinary clear, it records no camera direction.
    level->ForceClear();
    EXPECT_EQ(level->State(), Level::StateType::Cleared);
    EXPECT_FALSE(level->CameraForwardWhenCleared().has_value());
}

// --- What the level drives ----------------------------------------------------------------------

TEST_F(LevelTest, StepDrivesEnemiesInSpawnOrderThenBlocks) {
    // The fixture registers only the shared types, so a component local to this file has to be
    // registered by its test.
    engine::ComponentRegistry::Register<NotingBlock>();
    AddEnemySpawner("Stub", {0, 0, 3});
    AddEnemySpawner("Stub", {2, 0, 3});
    StartWithStubPlayer();
    std::vector<std::string> calls;
    // The static_cast holds because both spawners name the Stub template, whose enemy is a
    // StubEnemy.
    for (game::Enemy* e : Spawned()) static_cast<StubEnemy*>(e)->calls = &calls;
    auto* block = scene.CreateGameObject("Block", levelObject->GetTransform())->AddComponent<NotingBlock>();
    block->calls = &calls;
    // No spawner made this block, so the test has to enter it in the level's list itself; the
    // level steps what is in that list.
    level->RegisterPhantomBlock(*block);

    level->ManualFixedUpdate(dt, false, {0, 0}, 100, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"enemy1", "enemy2", "block"}));

    // A destroyed enemy or block is skipped and dropped.
    engine::DestroyImmediate(Spawned()[0]->GetGameObject());
    engine::DestroyImmediate(block->GetGameObject());
    calls.clear();
    level->ManualFixedUpdate(dt, false, {0, 0}, 100, nullptr);
    // The survivor keeps id 2: ids are given at spawn and do not close up when an enemy goes.
    EXPECT_EQ(calls, (std::vector<std::string>{"enemy2"}));
    EXPECT_EQ(level->PhantomBlocks().Count(), 0);
}

TEST_F(LevelTest, SeveredLimbIsRegisteredSteppedAndStaysInTheLevel) {
    level->fieldPrefabName = "Field_Blade";  // a field with a blade prepares bodies for cuts
    AddEnemySpawner("Enemy", {0, 0, 4});
    StartWithStubPlayer();
    auto* enemy = dynamic_cast<game::EnemyNormal*>(Spawned().at(0));
    ASSERT_NE(enemy, nullptr);
    game::Man* man = enemy->GetGameObject()->GetComponent<game::Man>();
    game::ManPart* thigh = man->Parts().ThighL();
    ASSERT_NE(thigh, nullptr);
    // The cut is level, with its normal up and the negated height as offset, 0.2 below the thigh's
    // anchor.
    const float y = thigh->AnchorPos().y - 0.2f;
    ASSERT_TRUE(thigh->TryCut(game::Plane({0, 1, 0}, -y)));

    ASSERT_EQ(level->ManPartPieces().Count(), 1);
    game::ManPart* piece = nullptr;
    level->ManPartPieces().ForEach([&](game::ManPart& p) { piece = &p; });
    EXPECT_TRUE(piece->isDead);
    EXPECT_EQ(piece->GetGameObject()->GetTransform()->Parent(), levelObject->GetTransform());
    // Both countdowns start from a known 1. One step and one frame of dt each must leave 1 -
    // 1/120, about 0.9917, in both, so neither may be lowered by both calls.
    piece->cutCountDown = 1;
    piece->flashCountDown = 1;
    level->ManualFixedUpdate(dt, false, {0, 0}, 100, nullptr);
    level->ManualUpdate(dt, nullptr, nullptr);
    EXPECT_NEAR(piece->cutCountDown, 1 - dt, 1e-6);
    EXPECT_NEAR(piece->flashCountDown, 1 - dt, 1e-6);
    StepPhysics(30);
    EXPECT_TRUE(engine::math::IsFinite(piece->GetTransform()->Position()));
}

TEST_F(LevelTest, RunningLevelKeepsEveryBodyFinite) {
    // The player presses once and stands; four enemies charge him again and again for 10 s.
    UseSettings(R"({"cameraSettings": {"version": 24, "positionSmoothing": 5, "rotationSmoothing": 5}})");
    AddPlayerSpawner({0, 0, 0});
    // The enemies stand in a row at x = -6, -2, 2 and 6.
    for (int i = 0; i < 4; ++i) AddEnemySpawner("Enemy", {4.0f * (i - 1.5f), 0, 5});
    auto t = engine::Resources::Load<engine::Template>("Players/LevelPlayer");
    ASSERT_TRUE(t);
    engine::LogCapture log;
    Start(t.get());
    // 1200 steps of 1/120 s make the 10 s.
    for (int i = 0; i < 1200; ++i) {
        level->ManualFixedUpdate(dt, i == 1, {0.5f, 0.5f}, 100, nullptr);
        StepPhysics();
        // A frame follows every second step and covers two of them, so 600 frames of 1/60 s add up
        // to the same 10 s as the steps.
        if (i % 2 == 0) level->ManualUpdate(2 * dt, nullptr, nullptr);
    }
    for (game::Enemy* e : Spawned()) EXPECT_TRUE(engine::math::IsFinite(e->Position()));
    EXPECT_TRUE(engine::math::IsFinite(level->GetPlayer()->Position()));
    EXPECT_TRUE(engine::math::IsFinite(camera->GetTransform()->Position()));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
