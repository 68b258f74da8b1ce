/*
 * Plays the progression screens in a small scene and checks what they show, what they write to the
 * user record and when they go away. The fixture builds a driver and a view root for each test. A
 * test then either gives one of the root's routines to the driver or creates a view itself, and
 * calls the click handlers directly. Time moves by whole frames or by manual updates, so the frame
 * counts are durations at 60 frames a second, and whether a click counts depends on how many
 * frames came before it. Ad outcomes are set by the test and read by the gauge view through the
 * ads interface.
 */
#include "game/flow/Main.h"
#include "game/progression/AvatarGaugeView.h"
#include "game/progression/ProgressionTypes.h"
#include "game/progression/RewardedAds.h"
#include "game/progression/SkinGetChanceView.h"
#include "game/progression/SkinGetView.h"
#include "game/progression/SkinView.h"
#include "game/progression/ViewRoot.h"
#include "game/progression/ViewTable.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/VersusDynamicView.h"
#include "game/progression/VersusView.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Animator.h"
#include "game/progression/Window.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/window/Window.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

using engine::Resources;
using game::SkinData;
using Type = game::SkinData::Type;

namespace {

// At this step 60 frames are one second, so Frames(15) plays 0.25 s and Frames(150) plays 2.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// A scene with an unstarted driver (no tables, no hub: sounds and saves do nothing) and a view
// root over the test views.
class Views : public testing::Test {
protected:
    void SetUp() override {
        // The static initialiser runs once per process, while SetUp runs for each test, so the
        // types are registered a single time however many tests use the fixture.
        static bool registered = [] {
            engine::RegisterUiTypes();
            game::RegisterProgressionTypes();
            return true;
        }();
        (void)registered;
        // The resource roots are global to the process: they are kept here before being replaced,
        // so that TearDown can put them back for whatever test runs next.
        savedRoots = Resources::Roots();
        Resources::SetRoots({std::string(ZORBATEK_TEST_DATA) + "/progression", Resources::DefaultRoot()});
        engine::Time::Reset();
        // Create takes a name and no scene, so the fixture's scene is made the active one before
        // the two objects are created.
        engine::Scene::SetActive(&scene);
        main = engine::GameObject::Create("Main")->AddComponent<game::Main>();
        root = engine::GameObject::Create("ViewRoot")->AddComponent<game::ViewRoot>();
    }
    void TearDown() override { Resources::SetRoots(savedRoots); }
    // Runs n whole frames of fixed length, which moves on the routines started on the driver along
    // with the views.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame(kFrame);
    }
    // Counts the direct children of the root, so 0 means that the view objects themselves are gone
    // and not merely hidden.
    int Views_() const { return root->GetTransform()->ChildCount(); }

    std::vector<std::string> savedRoots;
    engine::Scene scene{"Views"};
    // The loop is constructed from the scene, and members are initialised in the order they are
    // declared, so the scene has to stay above it.
    engine::FrameLoop loop{scene};
    game::Main* main = nullptr;
    game::ViewRoot* root = nullptr;
};

// Scripted rewarded ads.
class FakeAds final : public game::IRewardedAds {
public:
    // A test may change ready and grant between frames; the counters record how often the view
    // called each function.
    bool ready = false;
    bool grant = true;
    int loads = 0, shows = 0, resets = 0;
    bool RewardedReady() const override { return ready; }
    void LoadRewarded() override { ++loads; }
    // Finishes without suspending. The outcome is copied from grant when the body runs and is read
    // back through LastRewardedReceived, so a test sets grant before it clicks the reward button.
    engine::Routine CoShowRewarded() override {
        ++shows;
        received = grant;
        co_return;
    }
    bool LastRewardedReceived() const override { return received; }
    void ResetInterstitialTimer() override { ++resets; }

private:
    bool received = false;
};

}  // namespace

// --- Window --------------------------------------------------------------------------------------

TEST_F(Views, WindowOpensWithAnEaseOutAndEndsExactly) {
    auto* w = engine::GameObject::Create("Panel")->AddComponent<game::Window>();
    w->ManualStart();
    EXPECT_EQ(w->Scale(), (engine::Vec3{1, 0, 1}));
    w->Open(0.2f);
    // Half of the 0.2 s has passed: the ease-out gives 1 - (1 - 0.5)² = 0.75 where a linear
    // opening would give 0.5.
    w->ManualUpdate(0.1f);
    EXPECT_NEAR(w->Scale().y, 0.75f, 1e-5f);
    EXPECT_TRUE(w->IsAnimating());
    w->ManualUpdate(0.1f);
    // Compared exactly, since the panel must rest at full size and not at a value that is merely
    // close to it.
    EXPECT_EQ(w->Scale(), (engine::Vec3{1, 1, 1}));
    EXPECT_FALSE(w->IsAnimating());
    // Close right after Open restarts from full, not from the scale reached.
    w->Open(0.2f);
    // A quarter of the way the ease-out stands at 1 - 0.75² = 0.4375, so the 1 read after Close
    // tells the two possible starting points apart.
    w->ManualUpdate(0.05f);
    w->Close(0.2f);
    EXPECT_EQ(w->Scale().y, 1);
    // 0.3 s overshoots the 0.2 s closing; the height must stop at 0 and not go negative.
    w->ManualUpdate(0.3f);
    EXPECT_EQ(w->Scale(), (engine::Vec3{1, 0, 1}));
    EXPECT_FALSE(w->IsAnimating());
    // A duration of 0 must not end in a division by zero: one update, even with no time passed,
    // gives the full size.
    w->Open(0);
    w->ManualUpdate(0);
    EXPECT_EQ(w->Scale().y, 1);
}

TEST_F(Views, SafeAreaAnchorsFollowTheSafeRectangle) {
    auto* o = engine::GameObject::Create("Safe");
    auto* rt = o->AddComponent<engine::RectTransform>();
    // Anchors are fractions of the screen: the bottom is 100 / 2000 = 0.05 and the top (100 +
    // 1800) / 2000 = 0.95. The full width gives 0 and 1.
    o->AddComponent<engine::SafeArea>()->Apply({0, 100, 1000, 1800}, 1000, 2000);
    EXPECT_EQ(rt->anchorMin, (engine::Vec2{0, 0.05f}));
    EXPECT_EQ(rt->anchorMax, (engine::Vec2{1, 0.95f}));
}

// --- View root -----------------------------------------------------------------------------------

TEST_F(Views, LoadRenamesByTheTableAndAMissingTemplateIsNone) {
    // No table has been set yet, so a view's own name serves as the template name.
    EXPECT_EQ(root->ViewPath("SkinGetChanceView"), "Views/SkinGetChanceView");
    auto* plain = root->Load<game::SkinGetChanceView>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetGameObject()->Name(), "SkinGetChanceView");
    root->ManualStart(std::make_shared<game::ViewTable>(std::vector<game::ViewTable::Entry>{
        {"SkinGetChanceView", "SkinGetChanceView_B"}, {"SkinView", "NoSuchView"}}));
    auto* renamed = root->Load<game::SkinGetChanceView>();
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetGameObject()->Name(), "SkinGetChanceView_B");

    engine::LogCapture log;
    EXPECT_EQ(root->Load<game::SkinView>(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Prefab not found: Views/NoSuchView"));
    // Just the two successful loads count; the failed one added no child to the root.
    EXPECT_EQ(Views_(), 2);
    // A template without the view's component is no view either, and leaves nothing behind.
    root->ManualStart(std::make_shared<game::ViewTable>(std::vector<game::ViewTable::Entry>{{"SkinView", "SkinGetView"}}));
    EXPECT_EQ(root->Load<game::SkinView>(), nullptr);
    EXPECT_EQ(Views_(), 2);

    // The table now in use has no entry for SkinGetView, so it loads under its own name and
    // becomes the third child.
    root->Load<game::SkinGetView>();
    EXPECT_EQ(Views_(), 3);
    root->ClearAll();
    Frames(1);
    EXPECT_EQ(Views_(), 0);
}

// --- Avatar gauge --------------------------------------------------------------------------------

TEST(AvatarGaugeRatio, RealDivisionAndAnEmptyRequirementReadsFull) {
    // Integer division would turn 1/3 and 2/3 into 0. Beyond the requirement the ratio stops at 1,
    // as for 5/3, and a requirement of 0 or less reads 1 without dividing: 2/-1 would otherwise
    // give -2.
    struct Case {
        std::int32_t points, required;
        float ratio;
    } cases[] = {{0, 3, 0}, {1, 3, 1.0f / 3}, {2, 3, 2.0f / 3}, {3, 3, 1}, {5, 3, 1}, {0, 0, 1}, {2, -1, 1}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::AvatarGaugeView::GaugeRatio(c.points, c.required), c.ratio) << c.points << "/" << c.required;
}

TEST_F(Views, GaugeFillsOnePointAndTheDeclineButtonWaitsForTheAnimations) {
    FakeAds ads;
    engine::Routine r = root->CoAvatarUnlockWith(*main, game::AvatarData(7, "Missing", 3), ads);
    main->StartRoutine(std::move(r));
    // No frame has run yet: starting the routine already carries it far enough to load the view
    // and write the point to the record.
    auto* gauge = root->GetGameObject()->GetComponentInChildren<game::AvatarGaugeView>();
    ASSERT_NE(gauge, nullptr);
    // Ticks separate the steps of the gauge, so a requirement of 3 needs 3 - 1 = 2 of them.
    EXPECT_EQ(gauge->TickCount(), 2);
    EXPECT_EQ(main->UserData().GetAvatarUnlockPoint(7), 1);
    EXPECT_FALSE(main->UserData().IsUnlockedAvatar(7));
    EXPECT_EQ(gauge->RewardedAdState(), game::AvatarGaugeView::RewardedAdStateType::RequestReady);
    // Fade 0.2 s, wait 1 s, fill 1 s: decline is ignored meanwhile and its countdown stands.
    gauge->OnNoThanksButtonClicked();
    // 60 frames are 1 s, well inside the 2.2 s of animation; the 90 that follow bring the total to
    // 2.5 s, past its end.
    Frames(60);
    EXPECT_TRUE(gauge->IsAnimating());
    EXPECT_TRUE(main->IsSkippingPhysicsSimulate());
    Frames(90);
    EXPECT_FALSE(gauge->IsAnimating());
    EXPECT_NEAR(gauge->ShownGaugeRatio(), 1.0f / 3, 1e-6f);
    EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<engine::Text>()->text, "33%");
    EXPECT_GT(ads.loads, 0);
    auto* decline = root->GetTransform()->Find("AvatarGaugeView/NoThanks")->GetGameObject();
    EXPECT_FALSE(decline->ActiveSelf());
    // After 350 frames (5.8 s) the button is still hidden and after 390 (6.5 s) it shows. Counted
    // from the end of the animations at about 2.2 s, its delay therefore lies between some 3.6 s
    // and 4.3 s.
    Frames(200);
    EXPECT_FALSE(decline->ActiveSelf());
    Frames(40);
    EXPECT_TRUE(decline->ActiveSelf());
    gauge->OnNoThanksButtonClicked();
    Frames(15);
    EXPECT_EQ(Views_(), 0);
    // No ad was shown, so closing leaves the interstitial timer alone.
    EXPECT_EQ(ads.resets, 0);
}

TEST_F(Views, TheThirdPointRevealsWithoutAnAdAndTwoThirdsReads66) {
    FakeAds ads;
    // Two points are there beforehand and the routine adds the third, which meets the requirement:
    // the record is unlocked at once, before the gauge has moved.
    main->MutableUserData().AddAvatarUnlockPoint(7, 2);
    main->StartRoutine(root->CoAvatarUnlockWith(*main, game::AvatarData(7, "Missing", 3), ads));
    auto* gauge = root->GetGameObject()->GetComponentInChildren<game::AvatarGaugeView>();
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(main->UserData().IsUnlockedAvatar(7));
    EXPECT_EQ(gauge->RewardedAdState(), game::AvatarGaugeView::RewardedAdStateType::None);
    // The text still shows the state before the new point. 2/3 is 66.67 per cent, so the figure is
    // cut off and not rounded to 67.
    EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<engine::Text>()->text, "66%");
    // Background taps count only after the reveal.
    gauge->OnBackgroundButtonClicked();
    // 4 s cover the 2.2 s of fade, wait and fill, and the reveal after them.
    Frames(240);
    EXPECT_TRUE(gauge->IsUnlocked());
    EXPECT_FLOAT_EQ(gauge->ShownGaugeRatio(), 1);
    gauge->OnBackgroundButtonClicked();
    Frames(15);
    EXPECT_EQ(Views_(), 0);
    EXPECT_EQ(ads.shows, 0);
    EXPECT_EQ(ads.resets, 0);

    // With a requirement of 1 a single point fills the gauge, so there are 1 - 1 = 0 ticks.
    main->StartRoutine(root->CoAvatarUnlockWith(*main, game::AvatarData(8, "Missing", 1), ads));
    EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<game::AvatarGaugeView>()->TickCount(), 0);
    EXPECT_TRUE(main->UserData().IsUnlockedAvatar(8));
}

TEST_F(Views, ARewardUnlocksAtOnceAndClosingRestartsTheInterstitialTimer) {
    FakeAds ads;
    // One point of five is far from enough, so the unlock further down can come only from the ad.
    main->StartRoutine(root->CoAvatarUnlockWith(*main, game::AvatarData(9, "Missing", 5), ads));
    auto* gauge = root->GetGameObject()->GetComponentInChildren<game::AvatarGaugeView>();
    Frames(150);
    // The view looks at the ad's readiness as frames run, so the change shows in its state one
    // frame later.
    ads.ready = true;
    Frames(1);
    ASSERT_EQ(gauge->RewardedAdState(), game::AvatarGaugeView::RewardedAdStateType::Ready);
    // A failed ad leaves it locked and back to waiting for one.
    ads.grant = false;
    gauge->OnRewardButtonClicked();
    Frames(1);
    EXPECT_EQ(gauge->RewardedAdState(), game::AvatarGaugeView::RewardedAdStateType::RequestReady);
    EXPECT_FALSE(main->UserData().IsUnlockedAvatar(9));
    // The ad is still ready, and this frame lets the view return from RequestReady to Ready;
    // without it the next click would come while the view is still waiting for an ad.
    Frames(1);
    ads.grant = true;
    gauge->OnRewardButtonClicked();
    Frames(1);
    EXPECT_EQ(ads.shows, 2);
    EXPECT_EQ(gauge->RewardedAdState(), game::AvatarGaugeView::RewardedAdStateType::Received);
    EXPECT_TRUE(main->UserData().IsUnlockedAvatar(9));
    // The fill's wait, the jump to full, its flash and the reveal.
    Frames(150);
    EXPECT_TRUE(gauge->IsUnlocked());
    gauge->OnBackgroundButtonClicked();
    Frames(15);
    EXPECT_EQ(Views_(), 0);
    // One reset for the whole visit, although two ads were shown: it belongs to closing after a
    // reward, not to each showing.
    EXPECT_EQ(ads.resets, 1);
}

// --- Skin-get chance -----------------------------------------------------------------------------

TEST_F(Views, ChanceOffersAtMostThreeAndTheSecondTapOnTheFocusedOneTakesIt) {
    // Skin 1 is unlocked below, which leaves skin 2 as the one offer although up to three would
    // fit.
    const game::SkinTable table({{1, Type::Head, "A"}, {2, Type::Arms, "A"}});
    main->MutableUserData().UnlockSkin(1);
    main->StartRoutine(root->CoSkinGetChanceOn(*main, &table));
    auto* view = root->GetGameObject()->GetComponentInChildren<game::SkinGetChanceView>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Buttons().size(), 1u);
    EXPECT_EQ(view->Buttons()[0]->SkinData().Id(), 2);
    EXPECT_EQ(game::SkinGetChanceButton::GetLabel(Type::Arms), "Arms");
    // A third of a second lets the window finish opening before the taps.
    Frames(20);
    view->OnButtonClicked(0);
    EXPECT_TRUE(view->Buttons()[0]->Focused());
    EXPECT_FALSE(view->SelectedSkin().has_value());
    view->OnButtonClicked(0);
    ASSERT_TRUE(view->SelectedSkin().has_value());
    view->OnButtonClicked(0);  // after the choice: ignored
    EXPECT_FALSE(view->Closed());
    Frames(14);
    // The chance window is gone and the skin-get view shows; the record holds the skin only
    // through the driver's unlock, which needs its own table (this driver has none).
    EXPECT_EQ(root->GetGameObject()->GetComponentInChildren<game::SkinGetChanceView>(), nullptr);
    auto* get = root->GetGameObject()->GetComponentInChildren<game::SkinGetView>();
    ASSERT_NE(get, nullptr);
    get->OnBackgroundClicked();  // during the fade-in: ignored
    Frames(14);
    EXPECT_FALSE(get->Closed());
    get->OnBackgroundClicked();
    Frames(14);
    EXPECT_EQ(Views_(), 0);

    // Unlocked by hand because the choice above did not reach the record. With both skins owned
    // the routine ends without loading a view.
    main->MutableUserData().UnlockSkin(2);
    main->StartRoutine(root->CoSkinGetChanceOn(*main, &table));
    EXPECT_EQ(Views_(), 0);  // nothing left to offer
}

TEST_F(Views, ChanceTapsMoveTheFocusBetweenThreeOfFive) {
    const game::SkinTable table(
        {{1, Type::Head, "A"}, {2, Type::Body, "A"}, {3, Type::Arms, "B"}, {4, Type::Legs, "B"}, {5, Type::Legs, "C"}});
    main->StartRoutine(root->CoSkinGetChanceOn(*main, &table));
    auto* view = root->GetGameObject()->GetComponentInChildren<game::SkinGetChanceView>();
    ASSERT_EQ(view->Buttons().size(), 3u);
    // The taps go to different buttons, so the second one moves the focus and does not count as a
    // confirmation; only a repeated tap on button 2 chooses.
    view->OnButtonClicked(1);
    view->OnButtonClicked(2);
    EXPECT_FALSE(view->Buttons()[1]->Focused());
    EXPECT_TRUE(view->Buttons()[2]->Focused());
    EXPECT_FALSE(view->SelectedSkin().has_value());
    view->OnButtonClicked(2);
    // Compared with the button's own skin, since the test does not assume which three of the five
    // are offered.
    EXPECT_EQ(view->SelectedSkin()->Id(), view->Buttons()[2]->SkinData().Id());
}

TEST(SkinGetViewFraming, TheLastFramingOfATypeIsUsed) {
    engine::Scene scene{"Framing"};
    engine::Scene::SetActive(&scene);
    auto* v = engine::GameObject::Create("Get")->AddComponent<game::SkinGetView>();
    // Two entries share the type Arms, with sizes 1 and 2, so the result shows which one wins. A
    // type with no entry gives null, which a caller has to expect.
    v->settings.resize(3);
    v->settings[0].skinType = Type::Arms;
    v->settings[0].cameraOrthographicSize = 1;
    v->settings[1].skinType = Type::Head;
    v->settings[2].skinType = Type::Arms;
    v->settings[2].cameraOrthographicSize = 2;
    ASSERT_NE(v->FramingOf(Type::Arms), nullptr);
    EXPECT_EQ(v->FramingOf(Type::Arms)->CameraOrthographicSize(), 2);
    EXPECT_EQ(v->FramingOf(Type::Legs), nullptr);
}

// --- Skin collection -----------------------------------------------------------------------------

TEST_F(Views, SkinViewClearsWhatItShowsAndAppliesTheSelection) {
    const game::SkinTable skins({{1, Type::Head, "A"}, {2, Type::Arms, "A"}, {3, Type::Head, "B"}});
    const game::AvatarTable avatars({{5, "Missing", 2}});
    game::UserData& record = main->MutableUserData();
    record.UnlockSkin(1);
    record.UnlockSkin(2);
    // Skin 1 is in the table and 99 is not, so opening the skins tab removes 1 and leaves 99.
    record.SetUncheckedSkinIds({1, 99});
    record.SetUncheckedAvatarIds({5});
    auto* view = engine::GameObject::Create("SkinView", root->GetTransform())->AddComponent<game::SkinView>();
    view->ManualStart(*main, nullptr, record, &skins, &avatars);
    // The skins tab was looked at: its items leave the unchecked list, others stay.
    EXPECT_EQ(record.UncheckedSkinIds(), (std::vector<std::int32_t>{99}));
    EXPECT_EQ(record.UncheckedAvatarIds(), (std::vector<std::int32_t>{5}));

    view->OnSkinClicked(skins.Entries()[2], true);  // locked: nothing chosen
    EXPECT_TRUE(view->SelectedSkins().empty());
    view->OnSkinClicked(skins.Entries()[0], false);
    view->OnSkinClicked(skins.Entries()[0], false);  // again: deselected
    EXPECT_TRUE(view->SelectedSkins().empty());
    // Skins of different types can be worn together, so both stay selected. Skin 2 is clicked
    // first, yet applying them records {1, 2}.
    view->OnSkinClicked(skins.Entries()[1], false);
    view->OnSkinClicked(skins.Entries()[0], false);
    EXPECT_EQ(view->SelectedSkins().size(), 2u);

    view->ShowTab(game::SkinView::Tab::Avatars);
    EXPECT_TRUE(record.UncheckedAvatarIds().empty());
    // A locked avatar cannot be chosen; the selected id stays 0, which is also what applying
    // writes to the record.
    view->OnAvatarClicked(avatars.Entries()[0], true);
    EXPECT_EQ(view->SelectedAvatarId(), 0);

    view->ManualUpdate(kFrame);
    EXPECT_TRUE(main->IsSkippingPhysicsSimulate());
    view->OnApplyClicked();
    EXPECT_EQ(record.ApplyingSkinIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(record.ApplyingAvatarId(), 0);
    ASSERT_TRUE(main->LevelMoveRequest().has_value());
    EXPECT_EQ(*main->LevelMoveRequest(), 0);  // the level reloads with the new look
    view->OnCloseClicked();                   // closing already: ignored
    // The view is updated through a raw pointer, so the loop stops as soon as the root has no
    // child left; another ManualUpdate would reach a destroyed object.
    for (int i = 0; i < 15; ++i) {
        view->ManualUpdate(kFrame);
        Frames(1);
        if (!root->GetTransform()->ChildCount()) break;
    }
    EXPECT_EQ(Views_(), 0);
}

// --- Cut-ins -------------------------------------------------------------------------------------

TEST_F(Views, CutInHoldsUntilItsClipHasPlayedAndHidesAnEmptyName) {
    auto* view = engine::GameObject::Create("Versus", root->GetTransform())->AddComponent<game::VersusView>();
    auto* label = engine::GameObject::Create("Name", view->GetTransform())->AddComponent<engine::Text>();
    auto* flag = engine::GameObject::Create("Flag", view->GetTransform())->AddComponent<engine::Image>();
    auto* animator = view->GetGameObject()->AddComponent<engine::Animator>();
    auto clip = std::make_shared<engine::AnimationClip>();
    // 0.5 s are 30 frames, so the cut-in still plays after 29 updates and ends with the 30th.
    clip->length = 0.5f;
    animator->states.push_back({"Cutin", clip, 1});
    view->nameText = label;
    view->countryFlagImage = flag;
    view->animator = animator;
    view->countryFlags = {"Flags/A", "Flags/B"};

    game::ChallengerProfile unnamed;
    view->ManualStart(*main, nullptr, &unnamed);
    EXPECT_FALSE(label->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(flag->sprite == "Flags/A" || flag->sprite == "Flags/B");  // no flag of its own: drawn
    EXPECT_TRUE(view->IsPlaying());
    for (int i = 0; i < 29; ++i) view->ManualUpdate(kFrame);
    EXPECT_TRUE(view->IsPlaying());
    view->ManualUpdate(kFrame);
    EXPECT_FALSE(view->IsPlaying());

    game::ChallengerProfile named;
    named.Name = "Rin7";
    named.CountryFlag = "Flags/JP";
    // Starting the same view again must undo the earlier hiding: the label becomes active once
    // there is a name to show.
    view->ManualStart(*main, nullptr, &named);
    EXPECT_TRUE(label->GetGameObject()->ActiveSelf());
    EXPECT_EQ(label->text, "Rin7");
    EXPECT_EQ(flag->sprite, "Flags/JP");

    // Without an animation player the cut-in never holds play.
    auto* still = engine::GameObject::Create("Still")->AddComponent<game::VersusView>();
    // Neither a profile nor label, flag or animator is given here, so starting has to cope with
    // each of them being absent.
    still->ManualStart(*main, nullptr, nullptr);
    EXPECT_FALSE(still->IsPlaying());
}

TEST_F(Views, RenderedCutInReleasesItsPortraitOnce) {
    auto* view = engine::GameObject::Create("Dynamic")->AddComponent<game::VersusDynamicView>();
    auto* image = engine::GameObject::Create("Thumb", view->GetTransform())->AddComponent<engine::RawImage>();
    view->thumbnailImage = image;
    // The use count tells who still holds the texture: after the release it must be back to 1, the
    // test's own pointer, so neither the view nor the image may keep a reference.
    auto texture = std::make_shared<engine::RenderTexture>(512, 512, 24);
    view->ManualStart(*main, texture, nullptr);
    EXPECT_EQ(image->Texture(), texture);
    view->ManualOnDestroy();
    EXPECT_EQ(image->Texture(), nullptr);
    EXPECT_EQ(view->ThumbnailTexture(), nullptr);
    view->ManualOnDestroy();  // again: nothing left to release
    EXPECT_EQ(texture.use_count(), 1);
}
