// The two on-screen aids: the lock-on ring's shrink, stay and fade and when it shows, and the
// screen-edge markers: which enemies get one, where it sits and points, how large, and the pool.
#include <gtest/gtest.h>

#include "engine/core/DrivenList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "game/enemies/Enemy.h"
#include "game/player/EnemyCursorView.h"
#include "game/player/Player.h"
#include "game/player/PlayerTypes.h"
#include "game/player/TargetCursor.h"

#include <cmath>

using engine::Vec2;
using engine::Vec3;
using game::EnemyCursorView;
using game::TargetCursor;

namespace {

// An enemy that is only a point: its chest is where the test puts it.
class PointEnemy final : public game::Enemy {
    ZB_COMPONENT(PointEnemy)
};

constexpr float kAspect = 1080.0f / 1920.0f;

}  // namespace

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        game::RegisterPlayerTypes();
        engine::ComponentRegistry::Register<game::Player>();
        engine::Scene::SetActive(&scene);
        events.SetScreenSize(1080, 1920);
        engine::EventSystem::SetCurrent(&events);
        // The camera at 1.5 m looking along +z, 60 degrees high.
        camera = scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
        camera->GetTransform()->SetPosition({0, 1.5f, 0});
        camera->fieldOfView = 60;
        engine::GameObject* p = scene.CreateGameObject("Player");
        p->GetTransform()->SetPosition({0, 1, 2});
        player = p->AddComponent<game::Player>();
    }
    void TearDown() override {
        engine::EventSystem::SetCurrent(nullptr);
        engine::Scene::SetActive(nullptr);
    }
    PointEnemy* AddEnemy(const Vec3& chest) {
        auto* e = scene.CreateGameObject("Enemy")->AddComponent<PointEnemy>();
        e->SetChestPosition(chest);
        e->SetId(static_cast<int>(enemies.Count()) + 1);
        enemies.Add(e);
        return e;
    }
    EnemyCursorView* AddView(bool enable) {
        auto* v = scene.CreateGameObject("EnemyCursorView")->AddComponent<EnemyCursorView>();
        v->cursorPrefab = engine::Resources::Load<engine::Template>("Cursors/EnemyCursorMarker");
        v->planeDistance = 1;
        v->ManualStart(enable, camera);
        return v;
    }
    /// The point seen at viewport (x, y) at depth z from the camera.
    Vec3 At(float x, float y, float z) const { return EnemyCursorView::ViewportToWorldPos(*camera, {x, y, z}, kAspect); }

    engine::Scene scene{"CursorTest"};
    engine::EventSystem events;
    engine::Camera* camera = nullptr;
    game::Player* player = nullptr;
    engine::DrivenList<game::Enemy> enemies;
};

TEST_F(CursorTest, ViewportProjectionAndItsInverse) {
    for (const Vec3& v : {Vec3{0.3f, -0.7f, 4}, Vec3{1.8f, 0.2f, 12}, Vec3{-0.5f, 0.5f, -3}}) {
        const Vec3 back = EnemyCursorView::WorldToViewportPos(*camera, At(v.x, v.y, v.z), kAspect);
        EXPECT_LT(glm::distance(back, v), 1e-4f);
    }
    // The edge of the view: 60 degrees high, so at 1 m the top is tan(30) above the axis.
    const Vec3 top = EnemyCursorView::WorldToViewportPos(*camera, {0, 1.5f + std::tan(0.5236f), 1}, kAspect);
    EXPECT_NEAR(top.y, 1, 1e-4f);
    // In the camera's own plane there is no projection: the zero vector, never a non-number.
    EXPECT_EQ(EnemyCursorView::WorldToViewportPos(*camera, {3, 1.5f, 0}, kAspect), Vec3(0, 0, 0));
}

TEST_F(CursorTest, MarkersForOffScreenAndBehindEnemiesOnly) {
    EnemyCursorView* view = AddView(true);
    struct Case {
        const char* what;
        Vec3 chest;
        bool dead;
        bool marker;
        Vec2 pos;
    } cases[] = {
        {"on screen", {0.5f, 1.5f, 6}, false, false, {}},
        {"off right", At(2.0f, 0.5f, 5), false, true, {1, 0.25f}},
        {"off the top", At(0.2f, 1.6f, 5), false, true, {0.125f, 1}},
        {"off right but dead", At(2.0f, 0.5f, 5), true, false, {}},
        // Behind the camera and to its left: on the left edge (behind, the projection mirrors).
        {"behind left", {-3, 1.5f, -2}, false, true, {-1, 0}},
        // Straight behind there is no direction: the bottom edge.
        {"straight behind", {0, 1.5f, -4}, false, true, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enemies.Clear();
        AddEnemy(c.chest)->SetIsDead(c.dead);
        view->UpdateCursors(player, enemies);
        ASSERT_EQ(view->CursorInfoList().size(), c.marker ? 1u : 0u);
        if (!c.marker) continue;
        const Vec2 p = view->CursorInfoList()[0].ViewportPos;
        EXPECT_NEAR(p.x, c.pos.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pos.y, 1e-3f);
        // Placed on the plane at that viewport point, its +x pointing there from the centre.
        engine::GameObject* m = view->Cursors()[0].Get();
        ASSERT_TRUE(m && m->ActiveSelf());
        EXPECT_LT(glm::distance(m->GetTransform()->Position(), At(p.x, p.y, 1)), 1e-4f);
        const engine::Transform* ct = camera->GetTransform();
        const Vec3 towards = glm::normalize(ct->Right() * p.x + ct->Up() * p.y);
        EXPECT_GT(glm::dot(m->GetTransform()->Right(), towards), 0.9999f);
        EXPECT_GT(glm::dot(m->GetTransform()->Forward(), ct->Forward()), 0.9999f);
    }
}

TEST_F(CursorTest, NearEnemiesGetLargerMarkers) {
    struct Case {
        float distance, scale;
    } cases[] = {{1, 1}, {0.05f, 1}, {2, 1}, {4, 0.5f}, {10, 0.2f}, {40, 0.1f}};
    for (const Case& c : cases) EXPECT_NEAR(EnemyCursorView::ScaleForDistance(c.distance), c.scale, 1e-5f) << c.distance;
    // As the view measures it: from the player (2 m ahead of the camera) to the enemy's chest.
    // 1 m to his right lies at x = 1 / (tan 30 x 0.5625 x 2) = 1.54, off screen; so does a point
    // 40 m off to the side.
    EnemyCursorView* view = AddView(true);
    AddEnemy(player->Position() + Vec3{1, 0, 0});
    AddEnemy(player->Position() + Vec3{-40, 0, 0});
    view->UpdateCursors(player, enemies);
    ASSERT_EQ(view->CursorInfoList().size(), 2u);
    EXPECT_FLOAT_EQ(view->CursorInfoList()[0].Scale, 1);
    EXPECT_FLOAT_EQ(view->CursorInfoList()[1].Scale, 0.1f);
    EXPECT_FLOAT_EQ(view->Cursors()[1]->GetTransform()->LocalScale().x, 0.1f);
}

TEST_F(CursorTest, ThePoolGrowsAndSparesAreHidden) {
    EnemyCursorView* view = AddView(true);
    for (float x : {2.0f, -2.5f, 3.0f}) AddEnemy(At(x, 0, 6));
    view->UpdateCursors(player, enemies);
    ASSERT_EQ(view->Cursors().size(), 3u);
    enemies.Clear();
    AddEnemy(At(2, 0, 6));
    view->UpdateCursors(player, enemies);
    ASSERT_EQ(view->Cursors().size(), 3u);
    int active = 0;
    for (const auto& c : view->Cursors()) active += c->ActiveSelf();
    EXPECT_EQ(active, 1);
}

TEST_F(CursorTest, ADisabledViewMakesNoMarkers) {
    EnemyCursorView* view = AddView(false);
    AddEnemy(At(3, 0, 6));
    view->UpdateCursors(player, enemies);
    view->ManualUpdate(0.016f, player, enemies);
    view->ManualFixedUpdate(0.008f, player, enemies);
    EXPECT_TRUE(view->CursorInfoList().empty());
    EXPECT_TRUE(view->Cursors().empty());
    EXPECT_FALSE(view->Enabled());
}

class TargetCursorTest : public CursorTest {
protected:
    TargetCursor* AddCursor() {
        auto t = engine::Resources::Load<engine::Template>("Cursors/TargetCursor");
        EXPECT_TRUE(t);
        engine::GameObject* g = engine::Instantiate(*t);
        auto* c = g->GetComponent<TargetCursor>();
        c->ManualStart(camera);
        return c;
    }
};

TEST_F(TargetCursorTest, ShrinksInStaysAndFadesOut) {
    TargetCursor* c = AddCursor();
    ASSERT_NE(c, nullptr);
    c->shrinkDuration = 0.2f, c->stayDuration = 0.5f, c->fadeDuration = 0.4f;
    c->initialScale = 2, c->targetScale = 1, c->initialAlpha = 0.2f, c->targetAlpha = 0.8f;
    EXPECT_FALSE(c->IconVisible());
    PointEnemy* e = AddEnemy({0.3f, 1.2f, 5});
    c->Show(e);
    EXPECT_FALSE(c->IconVisible()) << "until it is seen";
    EXPECT_EQ(c->IconScale(), 2);
    const float dt = 0.01f;
    struct Check {
        float time, scale, alpha;
    } checks[] = {
        {0.1f, 2 - TargetCursor::Ease(0.5f), 0.2f + 0.6f * TargetCursor::Ease(0.5f)},  // shrinking
        {0.4f, 1, 0.8f},                                                                // staying
        {0.9f, 1, 0.8f * (1 - (1 - 0.5f * 0.5f))},                                      // fading, half way
    };
    float t = 0;
    for (const Check& k : checks) {
        while (t < k.time - 1e-4f) {
            c->ManualUpdate(dt);
            t += dt;
        }
        SCOPED_TRACE(k.time);
        ASSERT_TRUE(c->IconVisible());
        EXPECT_NEAR(c->Time(), k.time, 1e-4f);
        EXPECT_NEAR(c->IconScale(), k.scale, 1e-3f);
        EXPECT_NEAR(c->IconAlpha(), k.alpha, 1e-3f);
    }
    // Spinning about its own z; placed 1 m from the camera towards the enemy.
    const Vec3 toEnemy = glm::normalize(e->ChestPosition() - camera->GetTransform()->Position());
    const Vec3 toCursor = c->WorldPosition() - camera->GetTransform()->Position();
    EXPECT_NEAR(glm::length(toCursor), 1, 1e-4f);
    EXPECT_GT(glm::dot(glm::normalize(toCursor), toEnemy), 0.9999f);
    while (t < 1.11f) {
        c->ManualUpdate(dt);
        t += dt;
    }
    EXPECT_FALSE(c->IconVisible());
    EXPECT_EQ(c->TargetEnemy(), nullptr) << "done: the enemy is forgotten";
}

TEST_F(TargetCursorTest, ATargetBehindTheCameraStaysHiddenUntilFirstSeen) {
    TargetCursor* c = AddCursor();
    ASSERT_NE(c, nullptr);
    PointEnemy* e = AddEnemy({0, 1.5f, -4});
    c->Show(e);
    for (int i = 0; i < 50; ++i) c->ManualUpdate(0.01f);
    EXPECT_FALSE(c->IconVisible());
    EXPECT_EQ(c->Time(), 0) << "the clock set by Show waits with the hidden icon";
    EXPECT_EQ(c->TargetEnemy(), e);
    // Seen once, it shows and keeps showing when the enemy leaves the screen again.
    e->SetChestPosition({0, 1.5f, 4});
    c->ManualUpdate(0.01f);
    EXPECT_TRUE(c->IconVisible());
    EXPECT_NEAR(c->Time(), 0.01f, 1e-6f);
    e->SetChestPosition({0, 1.5f, -4});
    c->ManualUpdate(0.01f);
    EXPECT_TRUE(c->IconVisible());
    c->Show(nullptr);
    c->ManualUpdate(0.01f);
    EXPECT_FALSE(c->IconVisible());
    c->Show(e);
    c->Hide();
    EXPECT_EQ(c->TargetEnemy(), nullptr);
}
