// The hand-stepped UI animation player: sampling of keyframed tracks, states, normalized time,
// clamping and looping, and clips that fail to load.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Builds a key that carries one number: it sits in x and valueCount says so. The other three
// components stay 0.
AnimationKey Key(float time, float value, AnimationKey::Ease ease = AnimationKey::Ease::Linear) {
    AnimationKey k;
    k.time = time;
    k.value = Vec4(value, 0, 0, 0);
    k.ease = ease;
    k.valueCount = 1;
    return k;
}

TEST(AnimationTrack, SamplesBetweenKeysWithTheEarlierKeysEaseAndHoldsTheEnds) {
    AnimationTrack t;
    t.property = AnimationTrack::Property::Alpha;
    // The two keys at time 3 form a jump. Sampling at exactly 3 gives the later one, 40, and that
    // value holds from there on.
    t.keys = {Key(0, 0), Key(1, 10, AnimationKey::Ease::EaseOut), Key(2, 20, AnimationKey::Ease::Step), Key(3, 30),
              Key(3, 40)};
    struct Case {
        float time, value;
    } cases[] = {{-1, 0}, {0, 0}, {0.5f, 5}, {1, 10}, {1.5f, 17.5f}, {2.5f, 20}, {2.999f, 20}, {3, 40}, {9, 40}};
    // The ease of the key on the left shapes each stretch. At 1.5 the halfway point under EaseOut
    // becomes 1 - 0.5 * 0.5 = 0.75, so the value is 10 + 0.75 * 10 = 17.5. From 2 to 3 Step holds
    // 20 right up to the next key.
    for (auto& c : cases) EXPECT_FLOAT_EQ(t.Sample(c.time).x, c.value) << "at " << c.time;
    // NaN compares false with every key time, so it needs an answer of its own: the sample is 0
    // and no NaN reaches a pose.
    EXPECT_EQ(t.Sample(std::nanf("")).x, 0.0f);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoots({std::string(ZORBATEK_TEST_DATA) + "/ui"});
        Scene::SetActive(&scene);
        // The animator and the group sit on the root, the rectangle and the image on the child.
        // Tracks name their target by path from the animator's object, as in "Panel/Missing".
        GameObject* root = scene.CreateGameObject("CutinView");
        root->AddComponent<RectTransform>();
        group = root->AddComponent<CanvasGroup>();
        GameObject* panel = scene.CreateGameObject("Panel", root->GetTransform());
        rect = panel->AddComponent<RectTransform>();
        image = panel->AddComponent<Image>();
        animator = root->AddComponent<Animator>();
        // Each name serves both as the state's name and as the file under Anim/.
        for (const char* name : {"Cutin", "Loop", "Still"}) {
            Animator::State s;
            s.name = name;
            s.clip = Resources::Load<AnimationClip>(std::string("Anim/") + name);
            // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
            // all three clips.
            ASSERT_TRUE(s.clip) << name;
            animator->states.push_back(s);
        }
    }
    void TearDown() override {
        // Drops the clips loaded from this root, so that a later test with other roots does not
        // meet them in the cache.
        Resources::ClearCache();
        Resources::SetRoots({Resources::DefaultRoot()});
    }

    Scene scene{"AnimatorTest"};
    // These pointers are borrowed: the objects were created in the scene, and the pointers are
    // valid as long as those objects live.
    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, CutinIsPosedAtItsStartThenAdvancedOnlyByExplicitSteps) {
    LogCapture log;
    // With the speed at 0 time cannot move, so the pose checked below comes from Play itself and
    // not from a later step.
    animator->SetSpeed(0);
    ASSERT_TRUE(animator->Play("Cutin", 0));
    // The track whose target is missing is said once and skipped; the others pose at time 0.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Panel/Missing"));
    EXPECT_EQ(rect->anchoredPosition, Vec2(-400, 0));
    EXPECT_EQ(image->color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(rect->GetTransform()->LocalScale(), Vec3(2, 2, 1));
    EXPECT_NEAR(glm::degrees(glm::angle(rect->GetTransform()->LocalRotation())), 90.0f, 1e-3f);
    EXPECT_EQ(group->alpha, 0.0f);

    animator->Advance(0.1f);  // speed 0 holds it
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);

    // The cut-in's per-frame step: speed 1, advance, speed 0, until the state has played once.
    int frames = 0;
    // The clip lasts 0.5 s, so a step of 0.125 s adds a quarter and the loop ends after 4 frames.
    // These fractions are exact in binary, so the sum lands on 1. The limit of 100 stops the loop
    // if time fails to move.
    while (animator->NormalizedTime() < 1 && frames < 100) {
        animator->SetSpeed(1);
        animator->Advance(0.125f);
        animator->SetSpeed(0);
        ++frames;
        if (frames == 2) {
            EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
            // Halfway between the first and last keys: from (-400, 0) to (0, 100) gives (-200,
            // 50). The colour likewise fades from opaque red to transparent blue.
            EXPECT_EQ(rect->anchoredPosition, Vec2(-200, 50));
            EXPECT_EQ(image->color, Vec4(0.5f, 0, 0.5f, 0.5f));
            EXPECT_EQ(group->alpha, 1.0f);  // its track ended at 0.25 s and holds
        }
    }
    EXPECT_EQ(frames, 4);
    // Past the end the pose stays at the last keys while the normalized time keeps counting.
    animator->SetSpeed(1);
    // One second is two lengths of a 0.5 s clip, so the normalized time goes from 1 to 3.
    animator->Advance(1.0f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 3.0f);
    EXPECT_EQ(rect->anchoredPosition, Vec2(0, 100));
    EXPECT_EQ(image->color, Vec4(0, 0, 1, 0));
    EXPECT_EQ(rect->GetTransform()->LocalScale(), Vec3(1, 1, 1));
    AnimatorStateInfo info = animator->CurrentStateInfo();
    EXPECT_EQ(info.name, "Cutin");
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.loop);
    // Still the single warning from Play: the steps since then have not repeated the missing
    // target.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, StatesSwitchFromAGivenNormalizedTimeAndUnknownOnesKeepTheCurrent) {
    // Starting at 0.5 gives the same pose as two steps from the start did in the test above, at
    // once and without an Advance.
    ASSERT_TRUE(animator->Play("Cutin", 0.5f));
    EXPECT_EQ(rect->anchoredPosition, Vec2(-200, 50));
    animator->Advance(0.1f);

    // Without a time argument the new state begins at 0, whatever point the previous one had
    // reached.
    ASSERT_TRUE(animator->Play("Loop"));
    EXPECT_EQ(animator->CurrentState(), "Loop");
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
    animator->Advance(2.25f);  // a looping clip wraps its pose and counts its loops
    // Normalized time equals the seconds here because the clip is one second long. The pose is
    // taken from the fraction, 0.25 of the way through the third pass.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 2.25f);
    EXPECT_NEAR(rect->sizeDelta.x, 25.0f, 1e-3f);
    EXPECT_TRUE(animator->CurrentStateInfo().loop);

    LogCapture log;
    // A failed Play must change nothing: the name and the time of the running state are checked
    // again after the warning.
    EXPECT_FALSE(animator->Play("Nope"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(animator->CurrentState(), "Loop");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 2.25f);

    // Time never runs back past the start, and broken intervals are ignored.
    animator->SetSpeed(-1);
    // From 2.25 this would lead to -7.75; the time stops at 0 instead.
    animator->Advance(10);
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
    animator->SetSpeed(1);
    // Were a NaN added once, each later sum would be NaN too and the state would never count as
    // finished, so such a step is dropped.
    animator->Advance(std::nanf(""));
    animator->Advance(INFINITY);
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, ClipWithoutLengthCountsAsPlayedAtOnce) {
    ASSERT_TRUE(animator->Play("Still"));
    EXPECT_EQ(rect->sizeDelta, Vec2(7, 8));
    // Dividing by a length of zero has no useful result, so the state counts as played from the
    // start. A loop that waits for the time to reach 1 then ends at once, and the pose is applied
    // all the same.
    EXPECT_EQ(animator->NormalizedTime(), 1.0f);
    animator->Advance(0.5f);
    EXPECT_EQ(animator->NormalizedTime(), 1.0f);
    EXPECT_EQ(Animator().NormalizedTime(), 0.0f);  // no state at all
}

TEST_F(AnimatorTest, BrokenClipsFailToLoadWithOneErrorNamingThePlace) {
    struct Case {
        const char* file;
        const char* problem;
    } cases[] = {{"BadProperty", "unknown property \"opacity\""},
                 {"BadArity", "\"scale\" takes 3 numbers per key, this key has 2"},
                 {"BadOrder", "ascending"},
                 {"BadEase", "unknown ease \"bounce\""},
                 {"NoKeys", "at least one key"},
                 {"Truncated", "line"}};
    for (auto& c : cases) {
        LogCapture log;
        auto clip = Resources::Load<AnimationClip>(std::string("Anim/") + c.file);
        EXPECT_FALSE(clip) << c.file;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.file;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.problem)) << c.file;
        // The message has to name the clip as well as the problem, so that the broken file can be
        // found from the log alone.
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Anim/") + c.file)) << c.file;
    }
    // A state whose clip failed plays nothing and does not hold its owner.
    Animator::State s;
    s.name = "Broken";
    // This load logs its own error, so it comes before the capture below, which then shows that
    // playing the empty state logs nothing.
    s.clip = Resources::Load<AnimationClip>("Anim/BadArity");
    animator->states.push_back(s);
    LogCapture log;
    // The state exists, so Play succeeds although its clip is null. It reports 1 right away, like
    // a clip without length.
    EXPECT_TRUE(animator->Play("Broken"));
    animator->Advance(0.1f);
    EXPECT_EQ(animator->NormalizedTime(), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST(AnimationClipAsset, LoadsByItsTypeNameAndTemplatesNameTheStates) {
    // The type has to be known by name before LoadAny, which gets no type from its caller.
    RegisterUiTypes();
    Resources::SetRoots({std::string(ZORBATEK_TEST_DATA) + "/ui"});
    auto any = Resources::LoadAny("Anim/Cutin");
    // The raw pointer borrows from "any", which must stay in scope for as long as clip is used.
    auto* clip = dynamic_cast<AnimationClip*>(any.get());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->tracks.size(), 6u);
    EXPECT_EQ(clip->tracks[3].property, AnimationTrack::Property::Rotation);
    Resources::ClearCache();
    Resources::SetRoots({Resources::DefaultRoot()});
}

}  // namespace
