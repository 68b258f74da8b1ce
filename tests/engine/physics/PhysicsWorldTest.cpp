// The scene owns its physics world: settings belong to one world, the world outlives its last
// member, and the scene frees it after its objects, whose colliders leave it during teardown.
#include "PhysicsFixture.h"

#include <memory>

using namespace engine;
using physics_test::ContactLog;
using physics_test::Count;
using physics_test::PhysicsTest;

namespace {

class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, EachSceneHasItsOwnWorldAndSettings) {
    Scene other("Other");
    PhysicsWorld& mine = PhysicsWorld::Of(scene);
    PhysicsWorld& theirs = PhysicsWorld::Of(other);
    EXPECT_NE(&mine, &theirs);
    EXPECT_EQ(&mine, &PhysicsWorld::Of(scene));
    EXPECT_EQ(&mine.GetScene(), &scene);
    EXPECT_EQ(Physics::ActiveWorld(), &mine);

    theirs.SetGravity({0, 0, 0});
    theirs.IgnoreLayerCollision(Layers::Default, Layers::Default);
    theirs.SetQueriesHitTriggers(false);
    LogCapture log;
    theirs.SetGravity({0, std::nanf(""), 0});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "non-finite gravity"));
    EXPECT_EQ(theirs.Gravity(), Vec3(0, 0, 0));
    EXPECT_EQ(mine.Gravity(), Vec3(0, -9.81f, 0));
    EXPECT_FALSE(mine.GetIgnoreLayerCollision(Layers::Default, Layers::Default));
    EXPECT_TRUE(mine.QueriesHitTriggers());

    // The same ball in both scenes: it falls onto the ground in this one and floats in the other,
    // where the matrix would let it through the ground anyway.
    Ground();
    Rigidbody* here = Ball("ball", {0, 2, 0});
    Scene::SetActive(&other);
    GameObject* ground = GameObject::Create("ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    Rigidbody* there = Ball("ball", {0, 2, 0});
    Scene::SetActive(&scene);
    for (int i = 0; i < 240; ++i) {
        mine.Simulate(dt);
        theirs.Simulate(dt);
    }
    EXPECT_NEAR(here->GetTransform()->Position().y, 0.5f, 0.02f);
    EXPECT_EQ(there->GetTransform()->Position().y, 2);
    EXPECT_EQ(theirs.StepCount(), 240);
    theirs.SetGravity({0, -9.81f, 0});
    there->WakeUp();  // it fell asleep floating
    for (int i = 0; i < 240; ++i) theirs.Simulate(dt);
    EXPECT_LT(there->GetTransform()->Position().y, -1);  // through the ground it ignores
}

TEST_F(PhysicsWorldTest, WorldAndItsSettingsOutliveItsLastMember) {
    PhysicsWorld* w = World();
    w->SetGravity({0, -1, 0});
    Rigidbody* ball = Ball("ball", {0, 2, 0});
    EXPECT_EQ(w->BodyCount(), 1);
    DestroyImmediate(ball->GetGameObject());
    EXPECT_EQ(w->BodyCount(), 0);
    EXPECT_EQ(w->ColliderCount(), 0);
    EXPECT_EQ(World(), w);
    Step();
    EXPECT_EQ(w->StepCount(), 1);
    ball = Ball("again", {0, 2, 0});
    Step(12);
    EXPECT_NEAR(ball->Velocity().y, -1.0f * 12 * dt, 1e-4f);
}

// Destroying a running scene tears its objects down while the world still stands: colliders that
// leave tell their trigger exits to what is still there, and the world goes last.
TEST_F(PhysicsWorldTest, SceneTeardownTellsExitsAndFreesTheWorldLast) {
    auto doomed = std::make_unique<Scene>("Doomed");
    Scene::SetActive(doomed.get());
    GameObject* zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4})->GetGameObject();
    zone->AddComponent<ContactLog>();
    Rigidbody* ball = Ball("ball", {0, 0, 0});
    ball->SetUseGravity(false);
    ball->GetGameObject()->AddComponent<ContactLog>();
    PhysicsWorld::Of(*doomed).Simulate(dt);
    ASSERT_EQ(Count(ContactLog::Journal(), "ball:TriggerEnter:zone"), 1);
    doomed.reset();
    EXPECT_EQ(Scene::Active(), nullptr);
    EXPECT_EQ(Count(ContactLog::Journal(), "zone:TriggerExit:ball"), 1);
    EXPECT_EQ(Count(ContactLog::Journal(), "ball:TriggerExit:zone"), 1);
    Scene::SetActive(&scene);
}

}  // namespace

namespace {

// Sync does nothing unless something was marked: every kind of change made between two queries,
// with no step between, must still reach the next query.
TEST_F(PhysicsWorldTest, QueriesSeeEveryChangeMadeSinceTheLastQuery) {
    RaycastHit hit;
    const Vec3 from{0, 5, 0}, down{0, -1, 0};
    EXPECT_FALSE(Physics::Raycast(from, down, hit));
    GameObject* box = GameObject::Create("box");
    auto* collider = box->AddComponent<BoxCollider>();
    collider->SetSize({1, 1, 1});
    ASSERT_TRUE(Physics::Raycast(from, down, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    collider->SetSize({1, 3, 1});
    ASSERT_TRUE(Physics::Raycast(from, down, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    collider->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(from, down, hit));
    collider->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(from, down, hit));
    // A body joining makes the box its part; its mass properties follow their fields at once.
    auto* rb = box->AddComponent<Rigidbody>();
    ASSERT_TRUE(Physics::Raycast(from, down, hit));
    EXPECT_EQ(hit.GetRigidbody(), rb);
    rb->SetCenterOfMass({0, 0.5f, 0});
    EXPECT_EQ(rb->CenterOfMass(), Vec3(0, 0.5f, 0));
    rb->ResetCenterOfMass();
    EXPECT_EQ(rb->CenterOfMass(), Vec3(0, 0, 0));
    GameObject* arm = GameObject::Create("arm");
    arm->GetTransform()->SetPosition({2, 0, 0});
    arm->AddComponent<SphereCollider>()->SetRadius(0.2f);
    Rigidbody* armBody = arm->AddComponent<Rigidbody>();
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(rb);
    EXPECT_TRUE(Physics::Raycast({2, 5, 0}, down, hit));
    EXPECT_EQ(World()->JointCount(), 1);
    EXPECT_EQ(hit.GetRigidbody(), armBody);
}

}  // namespace
