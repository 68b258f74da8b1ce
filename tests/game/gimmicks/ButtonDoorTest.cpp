// Doors move between their poses on a signal; a weight button goes down under enough mass, sinks
// its pad and tells its listeners, so a crate on the button opens the door bound to it.
#include "LevelObjectFixture.h"

#include "engine/core/Reflection.h"
#include "game/gimmicks/MovingDoor.h"
#include "game/gimmicks/PressableButton.h"

namespace gimmick_test {
namespace {

using engine::Vec3;

// Doors are moved either by calling Advance with exact times, which needs no physics, or by
// ticking the whole scene when a button has to drive them.
class ButtonDoorTest : public LevelObjectTest {
protected:
    game::MovingDoor* AddDoor() {
        // The closed door spans y 0 to 3, and its offset lifts the centre from 1.5 to 4.5 in one
        // second.
        engine::GameObject* g = AddKinematicBox("Door", {0, 1.5f, 5}, {4, 3, 0.3f});
        auto* d = g->AddComponent<game::MovingDoor>();
        d->openOffset = {0, 3, 0};
        d->moveSeconds = 1;
        return d;
    }
    /// A button whose trigger covers a 1 m pad at the origin, its pad a child.
    game::PressableButton* AddButton() {
        AddGround();
        auto* b = AddVolume<game::PressableButton>("Button", {0, 0.25f, 0}, {1, 0.5f, 1});
        engine::GameObject* pad = scene.CreateGameObject("Pad", b->GetTransform());
        pad->GetTransform()->SetLocalPosition({0, -0.2f, 0});
        b->pad = pad->GetTransform();
        // The mass limit lies above either crate of the bound-door test (1 and 2.5 kg) but below
        // their sum, so only adding up the load can press the button. The release delay is 30
        // steps of 1/120 s.
        b->pressMass = 3;
        b->releaseDelay = 0.25f;
        return b;
    }
};

TEST_F(ButtonDoorTest, DoorOpensClosesAndTogglesOverItsTime) {
    game::MovingDoor* d = AddDoor();
    int opens = 0, closes = 0;
    d->onOpen.Connect(level, std::function<void()>([&] { ++opens; }));
    d->onClose.Connect(level, std::function<void()>([&] { ++closes; }));
    d->Open();
    // A repeated Open must not restart the move or signal again; the count of one at the end
    // checks this.
    d->Open();
    d->Advance(0.5f);
    EXPECT_NEAR(d->GetTransform()->Position().y, 1.5f + 1.5f, 1e-4) << "half-way, eased";
    // The total of 1.1 s overshoots the one-second move, so the door must stop at its open pose.
    d->Advance(0.6f);
    EXPECT_NEAR(d->GetTransform()->Position().y, 4.5f, 1e-4);
    d->Toggle();
    d->Advance(0.25f);
    EXPECT_TRUE(!d->IsOpening());
    // Openness follows time, not the eased position: a quarter of a second into closing leaves 1 -
    // 0.25 = 0.75.
    EXPECT_NEAR(d->Openness(), 0.75f, 1e-4);
    d->Close();
    d->Advance(1);
    EXPECT_NEAR(d->GetTransform()->Position().y, 1.5f, 1e-4);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(ButtonDoorTest, HingedDoorWithAutoCloseAndStartsOpen) {
    game::MovingDoor* d = AddDoor();
    d->openOffset = {0, 0, 0};
    d->openRotation = {0, 90, 0};
    d->autoCloseSeconds = 0.5f;
    d->Open();
    d->Advance(1);
    EXPECT_NEAR(engine::math::SignedAngleUp(engine::math::Forward, d->GetTransform()->Forward()), 90, 0.01);
    // The wait before closing counts from the fully open pose, so this step only uses it up; the
    // next one does the closing.
    d->Advance(0.5f);
    EXPECT_FALSE(d->IsOpening()) << "closes on its own";
    d->Advance(1);
    EXPECT_NEAR(d->Openness(), 0, 1e-6);

    game::MovingDoor* open = AddDoor();
    // The flag is set after the component was added, so it can take effect at the first Advance at
    // the earliest. The authored pose must still be kept as the closed one.
    open->startsOpen = true;
    open->Advance(0.01f);
    EXPECT_NEAR(open->GetTransform()->Position().y, 4.5f, 1e-4);
    open->Close();
    open->Advance(1);
    EXPECT_NEAR(open->GetTransform()->Position().y, 1.5f, 1e-4) << "its closed pose is where it was authored";
}

TEST_F(ButtonDoorTest, ACrateOnTheButtonOpensTheBoundDoorALightOneDoesNot) {
    game::PressableButton* b = AddButton();
    game::MovingDoor* d = AddDoor();
    // The handler is found by its name on the door's object, so a failed binding ends the test
    // here; otherwise the door would simply stay shut.
    ASSERT_TRUE(engine::BindHandler(b->onPressed, *d->GetGameObject(), "Open"));
    ASSERT_TRUE(engine::BindHandler(b->onReleased, *d->GetGameObject(), "Close"));
    engine::Rigidbody* light = AddCrate("Light", {0, 0.3f, 0}, {0.3f, 0.3f, 0.3f}, 1);
    Tick(60);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(b->Inside().Count(), 1);
    engine::Rigidbody* heavy = AddCrate("Heavy", {0.2f, 0.4f, 0.2f}, {0.3f, 0.3f, 0.3f}, 2.5f);
    Tick(30);
    EXPECT_TRUE(b->IsPressed()) << "1 + 2.5 kg";
    EXPECT_NEAR(b->PadDepth(), b->travel, 1e-5);
    EXPECT_NEAR(b->pad->LocalPosition().y, -0.2f - b->travel, 1e-5) << "the pad shows the press";
    Tick(120);
    EXPECT_GT(d->Openness(), 0.99f);

    // Destroying the crate leaves 1 kg, below the limit. After 20 steps (0.17 s) the delay of 0.25
    // s still holds the button; after 40 (0.33 s) it has run out.
    engine::DestroyImmediate(heavy->GetGameObject());
    Tick(20);
    EXPECT_TRUE(b->IsPressed()) << "held for its release delay";
    Tick(20);
    EXPECT_FALSE(b->IsPressed());
    Tick(120);
    EXPECT_NEAR(b->PadDepth(), 0, 1e-5);
    EXPECT_LT(d->Openness(), 0.01f);
    (void)light;
}

TEST_F(ButtonDoorTest, ALatchingButtonStaysDown) {
    game::PressableButton* b = AddButton();
    b->latch = true;
    int presses = 0, releases = 0;
    b->onPressed.Connect(level, std::function<void()>([&] { ++presses; }));
    b->onReleased.Connect(level, std::function<void()>([&] { ++releases; }));
    engine::Rigidbody* crate = AddCrate("Crate", {0, 0.3f, 0}, {0.3f, 0.3f, 0.3f}, 5);
    Tick(10);
    engine::DestroyImmediate(crate->GetGameObject());
    // One second is four times the release delay, so an unlatched button would have come up by
    // now.
    Tick(120);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
}

}  // namespace
}  // namespace gimmick_test
