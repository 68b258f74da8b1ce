// Falling platforms: set off by a character's step (or any body when allowed), shake, drop, and
// come back in place and kinematic.
#include "LevelObjectFixture.h"

#include "game/gimmicks/FallingPlatform.h"

namespace gimmick_test {
namespace {

using engine::Vec3;
using State = game::FallingPlatform::State;

// The counters are members because the handlers made in AddPlatform run long after it has
// returned. GoogleTest builds a new fixture for each test, so they start at zero.
class FallingPlatformTest : public LevelObjectTest {
protected:
    game::FallingPlatform* AddPlatform() {
        // The platform's top lies at y = 0, so bodies are placed by their height above it.
        engine::GameObject* g = AddKinematicBox("Platform", {0, -0.25f, 0}, {3, 0.5f, 3});
        g->AddComponent<game::Ground>();
        auto* p = g->AddComponent<game::FallingPlatform>();
        p->fallDelay = 0.5f;
        p->returnDelay = 2;
        p->onShake.Connect(level, std::function<void()>([this] { ++shakes; }));
        p->onFall.Connect(level, std::function<void()>([this] { ++falls; }));
        p->onReturn.Connect(level, std::function<void()>([this] { ++returns; }));
        return p;
    }
    int shakes = 0, falls = 0, returns = 0;
};

TEST_F(FallingPlatformTest, ARagdollSetsItOffItDropsAndComesBack) {
    game::FallingPlatform* p = AddPlatform();
    engine::Rigidbody* body = p->GetGameObject()->GetComponent<engine::Rigidbody>();
    engine::GameObject* man = AddRagdoll({0, 0.1f, 0});
    for (game::ManPart* part : man->GetComponent<game::Man>()->EnumerateParts()) part->Rigidbody()->SetUseGravity(true);
    // Stepping one at a time stops at the moment the platform is set off, so the step counts below
    // run from there. The limit of 120 keeps a missed landing from looping for ever.
    for (int i = 0; i < 120 && p->CurrentState() == State::Resting; ++i) Tick();
    ASSERT_EQ(p->CurrentState(), State::Shaking);
    EXPECT_EQ(shakes, 1);
    // The delay of 0.5 s is 60 steps, with two to spare.
    Tick(62);  // 0.5 s: drops
    EXPECT_EQ(p->CurrentState(), State::Falling);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(falls, 1);
    Tick(60);
    EXPECT_LT(p->GetTransform()->Position().y, -0.6f) << "it falls";
    // With the 60 steps before, this passes the 240 steps of the two-second return delay.
    Tick(200);
    EXPECT_EQ(p->CurrentState(), State::Resting);
    EXPECT_TRUE(body->IsKinematic());
    // The comparison is exact: the platform must be put back at its starting pose, not merely near
    // it.
    EXPECT_EQ(p->GetTransform()->Position(), Vec3(0, -0.25f, 0));
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(shakes, 1) << "set off once";
}

TEST_F(FallingPlatformTest, OnlyCharactersSetItOffUnlessToldOtherwise) {
    game::FallingPlatform* p = AddPlatform();
    AddCrate("Crate", {0, 0.3f, 0}, {0.5f, 0.5f, 0.5f}, 5);
    Tick(60);
    EXPECT_EQ(p->CurrentState(), State::Resting);
    p->charactersOnly = false;
    // The second crate lands after the flag has changed, so a fresh landing is there to set the
    // platform off.
    AddCrate("Crate2", {1, 0.6f, 1}, {0.5f, 0.5f, 0.5f}, 5);
    Tick(60);
    EXPECT_NE(p->CurrentState(), State::Resting);
}

TEST_F(FallingPlatformTest, ATriggerWhileItIsDownIsIgnored) {
    game::FallingPlatform* p = AddPlatform();
    // Calling Trigger directly needs no body, so 61 steps cover the shake of 60 and reach the
    // fall.
    p->Trigger();
    Tick(61);
    ASSERT_EQ(p->CurrentState(), State::Falling);
    p->Trigger();
    EXPECT_EQ(p->CurrentState(), State::Falling);
    EXPECT_EQ(shakes, 1);
}

}  // namespace
}  // namespace gimmick_test
