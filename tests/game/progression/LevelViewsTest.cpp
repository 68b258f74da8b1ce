// The views a level shows at its start, on the game's own view templates: the top bar until the
// first touch, the challenger cut-ins and the hold they put on play.
#include "../level/LevelFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "game/progression/BattleTopView.h"
#include "game/enemies/EnemyChallenger.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/ProgressionTypes.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/VersusDynamicView.h"
#include "game/progression/VersusView.h"
#include "game/progression/ViewRoot.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Puts a ViewRoot into the level's scene. Views shown by a level start become its children, so the
// tests find them by type below it instead of asking the level.
class LevelViews : public level_test::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        engine::RegisterUiTypes();
        game::RegisterProgressionTypes();
        views = scene.CreateGameObject("ViewRoot")->AddComponent<game::ViewRoot>();
    }
    // Every call is a complete level start, so a test may call it again to check what a second
    // start clears or leaves out. skipCutIn is what a retry passes.
    void StartWithViews(bool skipCutIn, bool enableSkinView, bool newSkin,
                        game::SkinPreviewCaptureService* capture = nullptr) {
        auto player = StubPlayerTemplate();
        level->ManualStart(*main, views, camera, player.get(), {}, nullptr, nullptr, &profile, capture, skipCutIn,
                           enableSkinView, newSkin);
        // ManualStart gets a bare pointer to the template. Keeping a shared reference here makes
        // it outlive this call; on a second start the earlier template is let go only after the
        // new start has run.
        keep = player;
    }
    // Null when no such view is below the root. Removed views go with the destroy queue, so run
    // scene.ProcessDestroyQueue() before checking that one is gone.
    template <class T>
    T* Shown() const {
        return views->GetGameObject()->GetComponentInChildren<T>();
    }
    /// A capture service whose render notes, per draw, whether a challenger stands on its stand.
    game::SkinPreviewCaptureService* AddCaptureService() {
        engine::GameObject* preview = scene.CreateGameObject("SkinPreview");
        auto* capture = preview->AddComponent<game::SkinPreviewCaptureService>();
        capture->camera = scene.CreateGameObject("Camera", preview->GetTransform())->AddComponent<engine::Camera>();
        capture->targetRoot = scene.CreateGameObject("Stand", preview->GetTransform())->GetTransform();
        // Replaces the real drawing, so no picture is needed to tell who was portrayed. The child
        // count is tested first because GetChild(0) needs a child; an empty or crowded stand is
        // noted as false.
        game::SkinPreviewCaptureService::SetRenderFunction([this, capture](engine::Scene&, engine::Camera&) {
            engine::Transform* stand = capture->targetRoot.Get();
            drewChallenger.push_back(stand->ChildCount() == 1 &&
                                     stand->GetChild(0)->GetGameObject()->GetComponent<game::EnemyChallenger>());
        });
        return capture;
    }
    // The render function is static and its lambda holds this fixture and its capture service. It
    // is reset before the scene is torn down, or a later test's capture would call into destroyed
    // objects.
    void TearDown() override {
        game::SkinPreviewCaptureService::SetRenderFunction({});
        LevelTest::TearDown();
    }
    game::ViewRoot* views = nullptr;
    // Handed to the level by address, so it lives in the fixture and not in a test's helper call.
    game::ChallengerProfile profile;
    // One entry per draw: its length tells how often the service rendered, its values whom.
    std::vector<bool> drewChallenger;
    std::shared_ptr<engine::Template> keep;
};

}  // namespace

TEST_F(LevelViews, TheTopBarShowsWithItsBadgeAndTheFirstTouchRemovesIt) {
    AddPlayerSpawner({0, 0, 0});
    StartWithViews(false, true, true);
    game::BattleTopView* top = Shown<game::BattleTopView>();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->newSkinBadge.Get(), nullptr);
    EXPECT_TRUE(top->newSkinBadge->GetGameObject()->ActiveSelf());
    // A step with the finger up must leave the bar alone; the same step with the finger down,
    // below, removes it.
    level->ManualFixedUpdate(kFrame, false, {0.5f, 0.5f}, 1, nullptr);
    scene.ProcessDestroyQueue();
    EXPECT_NE(Shown<game::BattleTopView>(), nullptr);
    level->ManualFixedUpdate(kFrame, true, {0.5f, 0.5f}, 1, nullptr);
    scene.ProcessDestroyQueue();
    EXPECT_EQ(Shown<game::BattleTopView>(), nullptr);

    // A level start clears what an earlier level showed; no skins owned, no top bar.
    StartWithViews(false, false, false);
    scene.ProcessDestroyQueue();
    EXPECT_EQ(views->GetTransform()->ChildCount(), 0);
    // The level's own switch wins: the bar stays away although this start enables the skin view.
    level->disableSkinButton = true;
    StartWithViews(false, true, false);
    EXPECT_EQ(Shown<game::BattleTopView>(), nullptr);
}

TEST_F(LevelViews, TheStillCutInHoldsPlayUntilItHasPlayedAndARetryShowsNone) {
    AddPlayerSpawner({0, 0, 0});
    level->challengerInfo.enable = true;
    // A thumbnail selects the still VersusView; the tests without one get the VersusDynamicView.
    // The 16 bytes are 2 x 2 texels of 4 bytes each.
    level->challengerInfo.thumbnail = std::make_shared<engine::Texture2D>(2, 2, std::vector<std::uint8_t>(16, 255));
    profile.Name = "";
    StartWithViews(false, false, false);
    game::VersusView* cut = Shown<game::VersusView>();
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->IsPlaying());
    EXPECT_FALSE(cut->nameText->GetGameObject()->ActiveSelf());  // an empty name hides the label
    int held = 0;
    // The limit of 240 frames, 4 s, makes a cut-in that never ends fail the check below instead of
    // hanging the test.
    for (int i = 0; i < 240 && Shown<game::VersusView>(); ++i) {
        level->ManualUpdate(kFrame, nullptr, nullptr);
        // Read between the two updates: ManualUpdate sets the hold for this frame and DriverUpdate
        // clears it, so reading after the driver would count nothing. 1.8 s at 60 frames a second
        // is a count of about 108.
        held += main->IsSkippingPhysicsSimulate();
        main->DriverUpdate();  // the driver's frame clears the hold first (not started: nothing else)
        scene.ProcessDestroyQueue();
    }
    EXPECT_EQ(Shown<game::VersusView>(), nullptr);
    // The authored clip lasts 1.8 s: play was held for that long, then let go.
    EXPECT_NEAR(held * kFrame, 1.8f, 2 * kFrame);

    // The challenger and its thumbnail are still set, so skipCutIn alone keeps the cut-in away.
    StartWithViews(true, false, false);
    EXPECT_EQ(Shown<game::VersusView>(), nullptr);
}

TEST_F(LevelViews, TheRenderedCutInWithoutABodyStaysUnstartedAndHoldsNothing) {
    AddPlayerSpawner({0, 0, 0});
    AddEnemySpawner("Stub", {0, 0, 6});
    level->challengerInfo.enable = true;
    // No capture service is passed, so there is no picture to show: the view is created but
    // doesn't play.
    StartWithViews(false, false, false);
    game::VersusDynamicView* cut = Shown<game::VersusDynamicView>();
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->IsPlaying());
    EXPECT_EQ(cut->ThumbnailTexture(), nullptr);
    // One update is enough to remove the unstarted view, and that frame's physics must not be
    // held.
    level->ManualUpdate(kFrame, nullptr, nullptr);
    EXPECT_FALSE(main->IsSkippingPhysicsSimulate());
    scene.ProcessDestroyQueue();
    EXPECT_EQ(Shown<game::VersusDynamicView>(), nullptr);
}

TEST_F(LevelViews, TheRenderedCutInPortraysTheChallengerNotTheFirstEnemy) {
    game::SkinPreviewCaptureService* capture = AddCaptureService();
    AddPlayerSpawner({0, 0, 0});
    AddEnemySpawner("Enemy", {0, 0, 6});  // spawned first
    AddEnemySpawner("EnemyChallenger", {3, 0, 6});
    level->challengerInfo.enable = true;
    StartWithViews(false, false, false, capture);
    game::VersusDynamicView* cut = Shown<game::VersusDynamicView>();
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->IsPlaying());
    EXPECT_NE(cut->ThumbnailTexture(), nullptr);
    // Exactly one draw, with the challenger alone on the stand, although the standard enemy was
    // spawned before it.
    EXPECT_EQ(drewChallenger, std::vector<bool>{true});
}

TEST_F(LevelViews, TheRenderedCutInWithStandardEnemiesOnlyDrawsNobody) {
    game::SkinPreviewCaptureService* capture = AddCaptureService();
    AddPlayerSpawner({0, 0, 0});
    AddEnemySpawner("Enemy", {0, 0, 6});
    level->challengerInfo.enable = true;
    StartWithViews(false, false, false, capture);
    game::VersusDynamicView* cut = Shown<game::VersusDynamicView>();
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->IsPlaying());
    EXPECT_EQ(cut->ThumbnailTexture(), nullptr);
    // Without a challenger the render function isn't called at all, and the cut-in ends up
    // unstarted, as it does without a capture service.
    EXPECT_TRUE(drewChallenger.empty());
}
