// Bombs: the activation delay, the blinking countdown in game time and its order, the blast
// through area damage, the many-piece bomb armed only through a gimmick hit, the button action
// that sets a bomb off at once, and the bumper.
#include "FrameFixture.h"

#include "engine/core/Reflection.h"
#include "engine/core/Signal.h"
#include "game/gimmicks/Bomb.h"
#include "game/gimmicks/BombCharacter.h"
#include "game/gimmicks/ExplosionFlash.h"
#include "game/gimmicks/Gimmick.h"
#include "game/gimmicks/KnockbackForce.h"
#include "game/gimmicks/TriggerBombExplosion.h"

#include <cmath>

namespace gimmick_test {
namespace {

using engine::Vec3;
using game::Bomb;
using game::BombCharacter;

class BombTest : public FrameTest {
protected:
    /// Runs frames of frameTime until the bomb is gone (or limit seconds); returns the game time
    /// of the frame that removed it, and the blink count and visibility seen just before.
    double RunUntilGone(engine::Ref<Bomb> bomb, float limit, int& outBlinks, bool& outVisible, float frameTime) {
        // Works on game time, so the limit and the result do not depend on how fast the machine
        // runs the frames. If the bomb never goes, the time at the limit is returned and the
        // caller's upper bound fails.
        const double start = engine::Time::TimeSinceStart();
        // The Ref turns false once the bomb is destroyed. Blink count and visibility are therefore
        // read before each frame, because afterwards there may be no bomb left to ask.
        while (bomb && engine::Time::TimeSinceStart() - start < limit) {
            outBlinks = bomb->BlinkCount();
            engine::MeshRenderer* r = bomb->BombRenderer();
            // A bomb without a renderer reports as not visible.
            outVisible = r && r->Enabled();
            loop.RunFrame(frameTime);
        }
        return engine::Time::TimeSinceStart();
    }
    std::shared_ptr<engine::Template> FlashTemplate() {
        return MakeTemplate("Flash", [](engine::GameObject& g) { g.AddComponent<game::ExplosionFlash>()->lifetime = 0.5f; });
    }
};

TEST_F(BombTest, TheCountdownBlinksInGameTimeAndEndsInTheBlast) {
    struct Case {
        float delay, frequency;
        int toggles;       // renderer toggles before the blast
        bool warns;        // a blink frequency that cannot blink
    };
    // The toggle count is delay times frequency: 3 s at 5 per second gives 15, and 0.5 s at 10
    // gives 5. Zero and negative frequencies give no interval to wait for, so they expect a
    // warning and no toggles.
    const Case cases[] = {
        {3, 5, 15, false},   // 0.2 s apart, the blast on a visible frame
        {0.5f, 10, 5, false},
        {1, 0, 0, true},     // no blinking, still the whole delay
        {1, -2, 0, true},
    };
    constexpr float frameTime = 1.0f / 600.0f;  // fine frames: each wait resumes at most this late
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " frequency " << c.frequency);
        // Warnings gather in the fixture, so they are cleared to keep one case's warning out of
        // the next case's count.
        warnings.clear();
        Bomb* bomb = AddBomb<Bomb>("Bomb", {0, 1, 0});
        bomb->explosionDelay = c.delay;
        bomb->blinkFrequency = c.frequency;
        Frames(1, frameTime);  // Start: the renderer and the activation delay
        ASSERT_NE(bomb->BombRenderer(), nullptr);
        // Taken after the start-up frame, so the measured time covers the countdown alone.
        const double armed = engine::Time::TimeSinceStart();
        bomb->Arm();
        EXPECT_TRUE(bomb->IsTriggered());
        int blinks = 0;
        bool visible = false;
        const double gone = RunUntilGone(bomb, c.delay + 1, blinks, visible, frameTime);
        EXPECT_EQ(blinks, c.toggles);
        if (c.toggles > 0) {
            // The first toggle leaves the renderer on and the second turns it off, so an odd count
            // ends visible: 15 toggles finish on a lit bomb.
            EXPECT_EQ(visible, c.toggles % 2 == 1);
        }
        EXPECT_GE(gone - armed, c.delay - 1e-4);
        // Each wait can end up to one frame late and the lateness adds up. For 15 toggles the
        // allowance is 17 frames, about 0.03 s.
        EXPECT_LE(gone - armed, c.delay + (c.toggles + 2) * frameTime);
        EXPECT_EQ(WarningsWith("blink frequency"), c.warns ? 1 : 0);
    }
}

TEST_F(BombTest, ADelayOfZeroExplodesInTheCallThatArmsIt) {
    Bomb* bomb = AddBomb<Bomb>("Bomb", {0, 1, 0});
    bomb->explosionDelay = 0;
    Frames(1);
    // With no delay the blast happens inside this call. The bomb can still be asked about its
    // state below because the object is destroyed only at the end of the frame.
    bomb->Arm();
    EXPECT_TRUE(bomb->HasExploded());
    EXPECT_EQ(bomb->BlinkCount(), 0);
    EXPECT_FALSE(bomb->GetGameObject()->ActiveSelf());  // out of the world at once
}

TEST_F(BombTest, CollisionsArmOnlyAfterTheActivationDelayAndASecondHitChangesNothing) {
    Bomb* bomb = AddBomb<Bomb>("Bomb", {0, 1, 0});
    // The final wait needs a handle that notices destruction; the raw pointer would dangle once
    // the bomb has gone.
    engine::Ref<Bomb> ref(bomb);
    auto shoot = [&](const char* name) {
        // Aims at where the bomb is now, since earlier hits may have pushed it. At 4 m/s the ball
        // needs at most 0.2 s for the 0.8 m, which fits into the waits that follow.
        const Vec3 at = ref->GetTransform()->Position();
        engine::Rigidbody* ball = AddBall(name, at + Vec3{0, 0, -0.8f}, 1, 0.1f);
        ball->SetVelocity({0, 0, 4});
    };
    Frames(1);
    shoot("Early");
    Seconds(0.3f);
    EXPECT_FALSE(bomb->IsTriggered()) << "a hit in the first second does not arm it";
    EXPECT_FALSE(bomb->CanBeTriggered());

    // Together with the 0.3 s before, this passes the activation delay of one second.
    Seconds(0.8f);
    EXPECT_TRUE(bomb->CanBeTriggered());
    // Stops any drift left by the previous hit, so the next ball meets the bomb instead of chasing
    // it.
    bomb->GetGameObject()->GetComponent<engine::Rigidbody>()->SetVelocity(engine::math::Zero);
    shoot("Late");
    double armed = -1;
    // Steps frame by frame to catch the moment of arming to within one frame; the duration check
    // at the end is measured from it.
    for (int i = 0; i < 60 && armed < 0; ++i) {
        Frames(1);
        if (bomb->IsTriggered()) armed = engine::Time::TimeSinceStart();
    }
    ASSERT_GE(armed, 0) << "a later hit arms it";
    bomb->GetGameObject()->GetComponent<engine::Rigidbody>()->SetVelocity(engine::math::Zero);
    Seconds(1);
    const int blinksBefore = bomb->BlinkCount();
    shoot("During");
    Seconds(0.5f);
    EXPECT_GT(bomb->BlinkCount(), blinksBefore) << "the countdown goes on";
    int blinks = 0;
    bool visible = false;
    const double gone = RunUntilGone(ref, 3, blinks, visible, 1.0f / 60.0f);
    // 15 is the full count for the default countdown. A restart by the hit halfway through would
    // add toggles and push the blast back by more than a second.
    EXPECT_EQ(blinks, 15) << "not restarted";
    // 15 waits that each end up to 1/60 s late make 0.25 s, which fits in the tolerance.
    EXPECT_NEAR(gone - armed, 3.0, 0.35);  // one 60 Hz frame of lateness per wait at most
}

TEST_F(BombTest, TheBlastPushesWhatIsInRangeOnceAndNothingBeyond) {
    Bomb* bomb = AddBomb<Bomb>("Bomb", {0, 1, 0});
    // The push falls in a straight line from 500 at the centre to 100 at 5 m. At 2.5 m that is 100
    // + 400 * 0.5 = 300, at 4.9 m it is 108, and the ball at 7 m lies outside.
    engine::Rigidbody* near = AddBall("Near", {2.5f, 1, 0});
    engine::Rigidbody* edge = AddBall("Edge", {0, 1, -4.9f});
    engine::Rigidbody* far = AddBall("Far", {0, 1, 7});
    Frames(1);
    bomb->Explode();
    // A second blast would double the momentum checked below, from 300 to 600.
    bomb->Explode();  // a second call (a button after the countdown) changes nothing
    EXPECT_NEAR(glm::length(Momentum(*near) - Vec3{300, 0, 0}), 0, 1e-2f);
    EXPECT_NEAR(glm::length(Momentum(*edge)), 100 + 400 * 0.1f / 5, 1e-2f);
    EXPECT_EQ(Momentum(*far), Vec3(0, 0, 0));
    engine::Ref<Bomb> ref(bomb);
    Frames(1);
    EXPECT_FALSE(ref) << "the bomb is gone at the frame's end";
}

TEST_F(BombTest, ABombWithoutItsOwnRendererStillCountsDownAndWarnsOnce) {
    Bomb* bomb = AddBomb<Bomb>("Unseen", {0, 1, 0}, false);
    bomb->explosionDelay = 0.5f;
    engine::Rigidbody* near = AddBall("Near", {1, 1, 0});
    Frames(1);
    bomb->Arm();
    // Arming again neither restarts the countdown nor repeats the warning.
    bomb->Arm();
    EXPECT_EQ(WarningsWith("no renderer"), 1);
    // Past the 0.5 s countdown, so the push on the nearby ball shows that the blast came without a
    // renderer to blink.
    Seconds(0.7f);
    EXPECT_GT(Momentum(*near).x, 0) << "it still went off";
    EXPECT_EQ(WarningsWith("no renderer"), 1);
}

TEST_F(BombTest, TheEffectGoesUnderTheLevelForABombAndToTheRootForABombCharacter) {
    engine::GameObject* levelRoot = scene.CreateGameObject("LevelRoot");
    // Only this root carries a Level component; the fixture's own level object does not, which
    // makes the second bomb the case with no level above it.
    levelRoot->AddComponent<game::Level>();
    Bomb* inLevel = AddBomb<Bomb>("Bomb", {1, 1, 0}, true, levelRoot->GetTransform());
    inLevel->explosionEffect = FlashTemplate();
    Bomb* outside = AddBomb<Bomb>("Stray", {5, 1, 0});  // under the fixture's plain object, no Level
    outside->explosionEffect = FlashTemplate();
    auto* character = AddBomb<BombCharacter>("Character", {9, 1, 0});
    character->explosionEffect = FlashTemplate();
    Frames(1);
    // Counted after set-up, so a single extra root can only be the character's effect. An effect
    // from the stray bomb placed at the root would make it two.
    const int rootsBefore = static_cast<int>(scene.Roots().size());
    inLevel->Explode();
    outside->Explode();
    character->Explode();

    engine::Transform* flash = levelRoot->GetTransform()->Find("Flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_NEAR(glm::length(flash->Position() - Vec3{1, 1, 0}), 0, 1e-5f);
    EXPECT_EQ(level->GetTransform()->Find("Flash"), nullptr) << "no level above: no effect";
    EXPECT_EQ(static_cast<int>(scene.Roots().size()), rootsBefore + 1);
    EXPECT_EQ(scene.Roots().back()->Name(), "Flash");
    // Held as a Ref because the flash deletes itself while the test waits; 0.6 s outlasts its
    // lifetime of 0.5 s.
    engine::Ref<engine::GameObject> flashRef(flash->GetGameObject());
    Seconds(0.6f);
    EXPECT_FALSE(flashRef) << "the flash removes itself after its lifetime";
}

TEST_F(BombTest, ABombCharacterIsArmedOnlyThroughItsGimmickHit) {
    // Two touching pieces with bodies of their own, a gimmick wired to the handler, blinking views.
    engine::GameObject* root = scene.CreateGameObject("Character", level->GetTransform());
    // Kept inactive while it is assembled, so the components come to life with all pieces, lists
    // and the handler already in place.
    root->SetActive(false);
    auto* bomb = root->AddComponent<BombCharacter>();
    auto* gimmick = root->AddComponent<game::Gimmick>();
    std::vector<engine::MeshRenderer*> views;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* piece = scene.CreateGameObject(i ? "Head" : "Body", root->GetTransform());
        // Centres 0.5 apart with radii of 0.3 overlap by 0.1, so the pieces would collide from the
        // first step unless the bomb stops them.
        piece->GetTransform()->SetPosition({0, 1 + 0.5f * i, 0});
        auto* c = piece->AddComponent<engine::SphereCollider>();
        c->SetRadius(0.3f);
        piece->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* f = piece->AddComponent<engine::MeshFilter>();
        f->primitive = "Sphere";
        f->BuildPrimitive();
        views.push_back(piece->AddComponent<engine::MeshRenderer>());
        bomb->monitoredColliders.emplace_back(c);
        bomb->viewsToBlink.emplace_back(views.back());
    }
    bomb->monitoredColliders.emplace_back(nullptr);  // missing entries are skipped
    bomb->viewsToBlink.emplace_back(nullptr);
    ASSERT_TRUE(engine::BindHandler(gimmick->onHit, *root, "TriggerExplosionFromHit"));
    root->SetActive(true);
    engine::GameObject* ragdoll = AddRagdoll({4, 1, 0});
    auto* attacker = ragdoll->GetComponent<game::ManControl0>();

    Frames(1);
    // The bomb switches off contact between its own pieces. Without that they would push each
    // other apart and report hits.
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*bomb->monitoredColliders[0], *bomb->monitoredColliders[1]));
    Seconds(0.2f);
    // The first hit comes too early and must be dropped, not stored for later: half a second on,
    // the bomb is still unarmed and needs a new hit.
    gimmick->OnHitMan(*attacker, {1, 0, 0});
    EXPECT_FALSE(bomb->IsTriggered()) << "inside the activation delay";
    Seconds(0.5f);
    EXPECT_FALSE(bomb->IsTriggered()) << "the pieces touching each other arm nothing";
    gimmick->OnHitMan(*attacker, {1, 0, 0});
    ASSERT_TRUE(bomb->IsTriggered());
    Seconds(0.3f);
    // An even toggle count leaves the views hidden, which the next checks confirm for both pieces.
    EXPECT_EQ(bomb->BlinkCount(), 2);
    EXPECT_EQ(views[0]->Enabled(), views[1]->Enabled()) << "blinked together";
    EXPECT_FALSE(views[0]->Enabled());
    engine::Ref<engine::GameObject> rootRef(root);
    Seconds(3);
    EXPECT_FALSE(rootRef) << "gone with its pieces";
    // The ragdoll stands 4 m away, so speed in its hips can be put down to the blast.
    game::ManPart* hips = ragdoll->GetComponent<game::Man>()->Parts().Hips();
    EXPECT_GT(glm::length(hips->Rigidbody()->Velocity()), 1) << "the blast reached the ragdoll";
}

TEST_F(BombTest, TheButtonActionSetsTheBombOffAtOnceWhateverItsState) {
    Bomb* waiting = AddBomb<Bomb>("Waiting", {0, 1, 0});
    // 20 m from the other bomb, so the first blast cannot disturb this one.
    Bomb* counting = AddBomb<Bomb>("Counting", {0, 1, 20});
    engine::GameObject* button = scene.CreateGameObject("Button", level->GetTransform());
    auto* first = button->AddComponent<game::TriggerBombExplosion>();
    first->targetBomb.Reset(waiting);
    engine::GameObject* other = scene.CreateGameObject("Other", level->GetTransform());
    auto* second = other->AddComponent<game::TriggerBombExplosion>();
    second->targetBomb.Reset(counting);
    engine::GameObject* none = scene.CreateGameObject("None", level->GetTransform());
    auto* empty = none->AddComponent<game::TriggerBombExplosion>();
    Frames(1);

    // A button's authored event reaches the action by its handler name.
    engine::Signal<> pressed;
    // Binding by name takes the route of authored level data, so renaming the handler would break
    // this line as it would break the levels.
    ASSERT_TRUE(engine::BindHandler(pressed, *button, "OnButtonPressed"));
    pressed.Emit();
    EXPECT_TRUE(waiting->HasExploded()) << "inside its activation delay";

    counting->Arm();
    Seconds(0.5f);
    second->OnButtonPressed();
    EXPECT_TRUE(counting->HasExploded()) << "in the middle of its countdown";
    Frames(1);
    // The target reference clears itself when the bomb is destroyed, and that is what makes the
    // next press harmless.
    EXPECT_FALSE(second->targetBomb);
    second->OnButtonPressed();  // the bomb went: nothing
    empty->OnButtonPressed();   // no target: nothing
}

TEST_F(BombTest, AuthoredEventsArmAndExplodeABomb) {
    Bomb* bomb = AddBomb<Bomb>("Bomb", {0, 1, 0});
    engine::Signal<> arm, explode;
    ASSERT_TRUE(engine::BindHandler(arm, *bomb->GetGameObject(), "Arm"));
    ASSERT_TRUE(engine::BindHandler(explode, *bomb->GetGameObject(), "Explode"));
    Frames(1);
    arm.Emit();
    EXPECT_TRUE(bomb->IsTriggered()) << "a button arms even inside the activation delay";
    EXPECT_FALSE(bomb->HasExploded());
    explode.Emit();
    EXPECT_TRUE(bomb->HasExploded());
}

TEST(KnockbackPower, LiftsWhateverWayTheBodyFaces) {
    struct Case {
        Vec3 forward, expected;
    };
    // The expected values fit one rule: the vertical part becomes its absolute value plus 0.5,
    // then the vector is scaled to the force. {1, -0.5, 0} turns into {1, 1, 0}. Merely adding 0.5
    // would turn {0, -0.5, 0} into a zero vector, which has no direction to normalise.
    const Case cases[] = {
        {{0, 0, 1}, glm::normalize(Vec3{0, 0.5f, 1}) * 5.0f},
        {{0, -1, 0}, {0, 5, 0}},  // facing straight down still lifts
        {{0, 1, 0}, {0, 5, 0}},
        {{1, -0.5f, 0}, glm::normalize(Vec3{1, 1, 0}) * 5.0f},
        {{0, -0.5f, 0}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 p = game::KnockbackForce::KnockbackPower(c.forward, 5);
        EXPECT_NEAR(glm::length(p - c.expected), 0, 1e-5f) << c.forward.x << " " << c.forward.y << " " << c.forward.z;
    }
}

TEST_F(BombTest, ABumperPushesTheFirstOfTwoBodiesInAStepThenRests) {
    engine::GameObject* bumper = scene.CreateGameObject("Bumper", level->GetTransform());
    bumper->GetTransform()->SetPosition({0, 1, 0});
    bumper->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 2, 2});
    auto* knock = bumper->AddComponent<game::KnockbackForce>();
    knock->knockbackForce = 20;
    // The balls start at mirrored positions with equal and opposite speeds, so they reach the
    // bumper together and the cooldown has to hold within a single step.
    engine::Rigidbody* left = AddBall("Left", {-0.5f, 1, 0});
    engine::Rigidbody* right = AddBall("Right", {0.5f, 1, 0});
    left->SetVelocity({3, 0, 0});
    right->SetVelocity({-3, 0, 0});
    Frames(1);
    // Stops at the first frame with a push, so the velocities below are read fresh and the
    // cooldown has just begun.
    for (int i = 0; i < 30 && !knock->IsOnCooldown(); ++i) Frames(1);
    ASSERT_TRUE(knock->IsOnCooldown());
    // Adds two comparisons as 0 or 1. The balls approach level, so upward speed can only come from
    // the bumper's lift.
    const int lifted = (left->Velocity().y > 1) + (right->Velocity().y > 1);
    EXPECT_EQ(lifted, 1) << "only the first of the two is pushed";

    // A touch during the cooldown is ignored and does not extend it.
    engine::Rigidbody* third = AddBall("Third", {0.5f, 1, 0.5f});
    third->SetVelocity({-3, 0, 0});
    // Long enough for the third ball to reach the bumper while it still rests.
    Seconds(0.25f);
    EXPECT_LT(third->Velocity().y, 1);
    Seconds(0.3f);
    EXPECT_FALSE(knock->IsOnCooldown());
}

}  // namespace
}  // namespace gimmick_test
