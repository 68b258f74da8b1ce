// Portals: what runs into one face comes out of the other with its velocity turned; a ragdoll
// goes through whole; nothing bounces straight back.
#include "LevelObjectFixture.h"

#include "game/gimmicks/Portal.h"

namespace gimmick_test {
namespace {

using engine::Vec3;

class PortalTest : public LevelObjectTest {
protected:
    /// A facing +z at the origin; B at (10, 0, 0) facing +x. Each leads to the other.
    void AddPair() {
        a = AddVolume<game::Portal>("PortalA", {0, 0, 0}, {2, 2, 0.4f});
        b = AddVolume<game::Portal>("PortalB", {10, 0, 0}, {2, 2, 0.4f});
        b->GetTransform()->SetRotation(engine::math::AngleAxis(90, engine::math::Up));
        a->exit = b;
        b->exit = a;
        a->minExitSpeed = 0;
        b->minExitSpeed = 0;
        a->onTeleport.Connect(level, std::function<void()>([this] { ++sent; }));
        b->onTeleport.Connect(level, std::function<void()>([this] { ++sent; }));
    }
    game::Portal* a = nullptr;
    game::Portal* b = nullptr;
    int sent = 0;
};

TEST_F(PortalTest, ABallRunningIntoOneFaceRunsOutOfTheOther) {
    AddPair();
    engine::Rigidbody* ball = AddBall("Ball", {0.3f, 0.2f, 1.5f});
    ball->SetVelocity({0, 0, -4});  // into A's face
    for (int i = 0; i < 60 && sent == 0; ++i) Tick();
    ASSERT_EQ(sent, 1);
    // Out of B's face (+x), 1.2 m in front, the sideways offset turned with it.
    EXPECT_NEAR(ball->Velocity().x, 4, 1e-3);
    EXPECT_NEAR(ball->Velocity().z, 0, 1e-3);
    EXPECT_NEAR(ball->GetTransform()->Position().x, 10 + b->exitOffset, 1e-3);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.2f, 1e-3);
    EXPECT_NEAR(ball->GetTransform()->Position().z, 0.3f, 1e-3) << "on the traveller's left going in and out";
    Tick(60);
    EXPECT_EQ(sent, 1);
    EXPECT_GT(ball->Position().x, 12) << "on its way out";
}

TEST_F(PortalTest, ARagdollGoesThroughWholeAndIsNotSentBackAtOnce) {
    AddPair();
    b->exitOffset = 0;  // comes out inside B's trigger: only the cooldown keeps it from going back
    engine::GameObject* man = AddRagdoll({0, 0, 0});
    const game::Man* m = man->GetComponent<game::Man>();
    const Vec3 hipsBefore = m->Parts().Hips()->GetTransform()->Position();
    const Vec3 headOffset = m->Parts().Head()->GetTransform()->Position() - hipsBefore;
    Tick(2);
    ASSERT_EQ(sent, 1);
    const Vec3 hips = m->Parts().Hips()->GetTransform()->Position();
    EXPECT_NEAR(hips.x, 10, 1e-3);
    EXPECT_NEAR(glm::length(m->Parts().Head()->GetTransform()->Position() - hips - headOffset), 0, 1e-3)
        << "the pose goes along (upright turns about up keep the head above the hips)";
    Tick(30);
    EXPECT_EQ(sent, 1);
}

TEST_F(PortalTest, NoExitOrAKinematicBodyGoesNowhere) {
    AddPair();
    a->exit = nullptr;
    engine::Rigidbody* ball = AddBall("Ball", {0, 0, 0});
    EXPECT_FALSE(a->Send(*ball));
    a->exit = a;
    EXPECT_FALSE(a->Send(*ball)) << "a portal that leads to itself";
    a->exit = b;
    ball->SetIsKinematic(true);
    EXPECT_FALSE(a->Send(*ball));
    EXPECT_EQ(sent, 0);
}

}  // namespace
}  // namespace gimmick_test
