// The level updates the enemy cursors after its camera moves: in the physics step from camera
// generation 14 on, in the rendered frame before that.
#include "game/level/LevelFixture.h"

#include "game/player/EnemyCursorView.h"

using engine::Vec3;
using namespace level_test;

// Starts a fresh level for each camera version and checks which of the two level calls first gives
// the cursor view its entry: ManualFixedUpdate for versions 24 and 14, ManualUpdate for 13.
class LevelCursorsTest : public LevelTest {};

TEST_F(LevelCursorsTest, MarkersFollowTheCameraOfEachGeneration) {
    struct Case {
        int version;
        bool inStep;
    } cases[] = {{24, true}, {14, true}, {13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        UseSettings("{\"cameraSettings\": {\"version\": " + std::to_string(c.version) + "}}");
        level->fieldPrefabName = "Field_Default";
        AddEnemySpawner("Stub", {0, 0, -30});  // far behind the camera
        StartWithStubPlayer();
        ASSERT_EQ(Spawned().size(), 1u);
        Spawned()[0]->SetChestPosition({0, 1, -30});
        auto* view = scene.CreateGameObject("Cursors")->AddComponent<game::EnemyCursorView>();
        view->cursorPrefab = engine::Resources::Load<engine::Template>("Cursors/EnemyCursorMarker");
        view->ManualStart(true, camera);

        // The step is called before the frame, so an entry present at this point can only come
        // from the step.
        level->ManualFixedUpdate(dt, false, {0.5f, 0.5f}, 100, view);
        EXPECT_EQ(view->CursorInfoList().size(), c.inStep ? 1u : 0u);
        level->ManualUpdate(dt, nullptr, view);
        EXPECT_EQ(view->CursorInfoList().size(), 1u);
        EXPECT_LT(view->CursorInfoList()[0].ViewportPos.y, -0.99f) << "straight behind: the bottom edge";

        // The old spawner hangs under the level object. If it stayed, the next round would start
        // with two spawners and the count of one enemy would fail.
        engine::DestroyImmediate(view->GetGameObject());
        engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
    }
}
