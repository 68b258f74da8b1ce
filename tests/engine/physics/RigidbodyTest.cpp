/*
 * Runs rigid bodies in fixed steps of 1/120 s and compares the outcome with values worked out by
 * hand. Bodies come from the fixture's Ball and Box or from a bare GameObject with colliders, and
 * are changed through setters or raw fields before Step applies the effect. Gravity and angular
 * drag are switched off where they would disturb the number under test. Tests of bad input create
 * a LogCapture before the bad values are taken up, so that the messages are counted.
 */
#include "PhysicsFixture.h"

#include "engine/core/MeshPrimitives.h"
#include "engine/core/Reflection.h"

#include <cmath>

using namespace engine;
using physics_test::PhysicsTest;

namespace {

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, BallComesToRestOnTheGround) {
    Ground();
    Rigidbody* ball = Ball("ball", {0, 2, 0}, 0.5f);
    // 240 steps are 2 s. The 1.5 m drop takes about 0.55 s, which leaves the rest for settling
    // with the centre one radius above the ground.
    Step(240);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.01f);
    EXPECT_LT(glm::length(ball->Velocity()), 0.05f);
    Box("crate", {3, 1, 0}, {1, 1, 1});
    Step(240);
    EXPECT_NEAR(GameObject::Find("crate")->GetTransform()->Position().y, 0.5f, 0.01f);
}

struct ForceCase {
    const char* name;
    Rigidbody::ForceMode mode;
    float mass;
    float expectedDv;  // for a push of 6 along x in one step of 1/120 s
};

// With push 6 and mass 2 the speeds gained are 6 / 2 / 120 = 0.025 for Force, 6 / 120 = 0.05 for
// Acceleration, 6 / 2 = 3 for Impulse and 6 for VelocityChange. The first two scale with the step,
// and only Force and Impulse divide by the mass.
TEST_F(RigidbodyTest, EachForceModeChangesVelocityAsComputedByHand) {
    const float push = 6;
    const ForceCase cases[] = {
        {"Force", Rigidbody::ForceMode::Force, 2, push / 2 * dt},
        {"Acceleration", Rigidbody::ForceMode::Acceleration, 2, push * dt},
        {"Impulse", Rigidbody::ForceMode::Impulse, 2, push / 2},
        {"VelocityChange", Rigidbody::ForceMode::VelocityChange, 2, push},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* rb = Box(c.name, {0, 10, 0}, {1, 2, 3}, c.mass);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        // Iz is 2 * 5 / 12 = 0.833, so the Impulse torque gives 6 / 0.833 = 7.2, which the default
        // limit of 7 would clip.
        rb->SetMaxAngularVelocity(100);
        Step();
        rb->AddForce({push, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(rb->Velocity().x, c.expectedDv, 1e-5f);
        // Torques: box 1 x 2 x 3 of mass 2 has Iz = m (1 + 4) / 12.
        float iz = c.mass * (1 + 4) / 12.0f;
        float expectedDw = c.mode == Rigidbody::ForceMode::Force            ? push / iz * dt
                           : c.mode == Rigidbody::ForceMode::Impulse        ? push / iz
                           : c.mode == Rigidbody::ForceMode::Acceleration   ? push * dt
                                                                             : push;
        rb->AddTorque({0, 0, push}, c.mode);
        Step();
        EXPECT_NEAR(rb->AngularVelocity().z, expectedDw, 1e-4f * std::max(1.0f, expectedDw));
        // The next case puts its box at the same spot, so this one must be gone by then.
        DestroyImmediate(rb->GetGameObject());
    }
}

TEST_F(RigidbodyTest, GravityPullsOnlyBodiesThatUseIt) {
    Rigidbody* a = Ball("a", {0, 10, 0});
    Rigidbody* b = Ball("b", {5, 10, 0});
    b->SetUseGravity(false);
    Step(12);
    // Twelve steps are 0.1 s, so the speed is -0.981. Nothing pushes the other body, hence the
    // exact comparison with zero.
    EXPECT_NEAR(a->Velocity().y, -9.81f * 12 * dt, 1e-4f);
    EXPECT_EQ(b->Velocity().y, 0);
    EXPECT_EQ(World()->Gravity(), Vec3(0, -9.81f, 0));
}

TEST_F(RigidbodyTest, AngularSpeedIsClampedAfterEachStep) {
    Rigidbody* rb = Ball("spinner", {0, 10, 0});
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    EXPECT_EQ(rb->MaxAngularVelocity(), 7.0f);
    rb->SetAngularVelocity({0, 100, 0});
    Step();
    EXPECT_NEAR(glm::length(rb->AngularVelocity()), 7.0f, 1e-4f);
    rb->SetMaxAngularVelocity(20 * 3.14159265f);
    rb->SetAngularVelocity({0, 0, 100});
    Step();
    EXPECT_NEAR(glm::length(rb->AngularVelocity()), 20 * 3.14159265f, 1e-3f);
}

TEST_F(RigidbodyTest, CompoundCentreOfMassAndInertiaComeFromTheColliders) {
    // Two unit cubes side by side along x: centre at their middle, inertia of a 2 x 1 x 1 box.
    GameObject* g = GameObject::Create("pair");
    g->GetTransform()->SetPosition({0, 5, 0});
    auto* left = g->AddComponent<BoxCollider>();
    left->SetCenter({-1, 0, 0});
    // A collider on a child counts towards the parent's Rigidbody, so this cube at +1 balances the
    // one at -1 and the centre lands at x = 0.
    GameObject* child = GameObject::Create("right", g->GetTransform());
    child->GetTransform()->SetLocalPosition({1, 0, 0});
    child->AddComponent<BoxCollider>();
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetMass(4);
    Vec3 com = rb->CenterOfMass();
    EXPECT_NEAR(com.x, 0, 1e-5f);
    EXPECT_NEAR(com.y, 0, 1e-5f);
    // Each cube: 2 kg, own inertia 2/6 about every axis; the pair adds 2 * 1^2 each off x.
    Vec3 I = rb->InertiaTensor();
    std::vector<float> got{I.x, I.y, I.z};
    // Sorted so that the test does not depend on the order of the principal axes. The moment about
    // x is 4 / 6 = 0.667, the two across it 0.667 + 4 = 4.667.
    std::sort(got.begin(), got.end());
    const float own = 4.0f / 6.0f, side = own + 4 * 1.0f;
    EXPECT_NEAR(got[0], own, 1e-4f);
    EXPECT_NEAR(got[1], side, 1e-4f);
    EXPECT_NEAR(got[2], side, 1e-4f);
    // A heavier-looking layout: an extra cube on one side only pulls the centre to it.
    GameObject* extra = GameObject::Create("extra", g->GetTransform());
    extra->GetTransform()->SetLocalPosition({1, 1, 0});
    extra->AddComponent<BoxCollider>();
    // The centre follows a collider added after the mass was set: cubes at (-1, 0), (1, 0) and (1,
    // 1) average to 1/3 on both axes.
    com = rb->CenterOfMass();
    EXPECT_NEAR(com.x, 1.0f / 3, 1e-4f);
    EXPECT_NEAR(com.y, 1.0f / 3, 1e-4f);
    // Set values win over the colliders.
    rb->SetCenterOfMass({0, -1, 0});
    rb->SetInertiaTensor({1, 2, 3});
    EXPECT_EQ(rb->CenterOfMass(), Vec3(0, -1, 0));
    EXPECT_EQ(rb->InertiaTensor(), Vec3(1, 2, 3));
    // The set centre is local, so 1 below an object at y = 5 is 4 in the world.
    EXPECT_NEAR(rb->WorldCenterOfMass().y, 4, 1e-5f);
    rb->ResetCenterOfMass();
    EXPECT_NEAR(rb->CenterOfMass().x, 1.0f / 3, 1e-4f);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsAndKeepsTheVelocity) {
    Rigidbody* rb = Ball("ball", {0, 10, 0});
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Step();
    // The next step starts from the new place and adds one step at speed 1, giving 50.0083. The
    // jump itself must not turn into velocity.
    rb->GetTransform()->SetPosition({50, 3, 0});
    Step();
    EXPECT_NEAR(rb->GetTransform()->Position().x, 50 + dt, 1e-4f);
    EXPECT_NEAR(rb->GetTransform()->Position().y, 3, 1e-5f);
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
    Ground();
    Rigidbody* ball = Ball("ball", {0, 0.5f, 0});
    Rigidbody* pusher = Box("pusher", {-2, 0.5f, 0}, {1, 1, 1});
    pusher->SetIsKinematic(true);
    Step(30);
    for (int i = 0; i < 120; ++i) {
        // Moved through its transform alone, 2 / 120 a step, the pusher covers 2 units in 120
        // steps, from x = -2 to 0. Its front face ends at 0.5, so the ball must have been pushed
        // along to pass 0.9.
        pusher->GetTransform()->Translate({2 * dt, 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher->GetTransform()->Position().x, 0, 1e-3f);
    EXPECT_NEAR(pusher->GetTransform()->Position().y, 0.5f, 1e-5f);
    EXPECT_GT(ball->GetTransform()->Position().x, 0.9f);
}

TEST_F(RigidbodyTest, NonFiniteForcesAndVelocitiesAreRefused) {
    Rigidbody* rb = Ball("ball", {0, 10, 0});
    rb->SetVelocity({1, 2, 3});
    LogCapture log;
    const float nan = std::nanf("");
    const float inf = INFINITY;
    rb->AddForce({nan, 0, 0});
    rb->AddForce({0, inf, 0}, Rigidbody::ForceMode::Impulse);
    rb->AddTorque({0, 0, nan}, Rigidbody::ForceMode::Acceleration);
    rb->AddForceAtPosition({1, 0, 0}, {inf, 0, 0});
    rb->SetVelocity({nan, 0, 0});
    rb->SetAngularVelocity({0, inf, 0});
    rb->SetMass(nan);
    // One error for each of the seven refused calls; a bad position counts like a bad force. The
    // values set earlier survive, and x still reads 1 after the step because gravity acts on y
    // alone.
    EXPECT_EQ(log.Count(LogLevel::Error), 7);
    Step();
    EXPECT_TRUE(math::IsFinite(rb->GetTransform()->Position()));
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-5f);
    EXPECT_EQ(rb->Mass(), 1);
}

TEST_F(RigidbodyTest, PointVelocityAddsTheSpin) {
    Rigidbody* rb = Ball("ball", {0, 10, 0});
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    rb->SetAngularVelocity({0, 0, 2});
    // The spin adds the cross product (0, 0, 2) x (0, 1, 0) = (-2, 0, 0), so a point one unit
    // above the centre moves at 1 - 2 = -1.
    Vec3 v = rb->GetPointVelocity(rb->WorldCenterOfMass() + Vec3(0, 1, 0));
    EXPECT_NEAR(v.x, 1 - 2, 1e-5f);
    EXPECT_NEAR(v.y, 0, 1e-5f);
}

TEST_F(RigidbodyTest, ZeroSleepThresholdNeverSleeps) {
    Ground();
    Rigidbody* sleeper = Ball("sleeper", {0, 0.5f, 0});
    Rigidbody* awake = Ball("awake", {3, 0.5f, 0});
    awake->SetSleepThreshold(0);
    // 600 steps are 5 s at rest. The first ball shows that sleep does set in by then, so the
    // threshold alone keeps the second awake.
    Step(600);
    EXPECT_TRUE(sleeper->IsSleeping());
    EXPECT_FALSE(awake->IsSleeping());
}

TEST_F(RigidbodyTest, FieldsLoadAndCloneThroughReflection) {
    GameObject* g = GameObject::Create("part");
    auto* rb = g->AddComponent<Rigidbody>();
    ReadContext ctx;
    ReadRecord(*rb, Json::parse(R"({"mass": 7.5, "drag": 0.5, "maxAngularVelocity": 62.8, "useGravity": false,
                                  "sleepThreshold": 0})"),
               ctx);
    EXPECT_EQ(rb->mass, 7.5f);
    GameObject* copy = Instantiate(*g);
    auto* crb = copy->GetComponent<Rigidbody>();
    ASSERT_NE(crb, nullptr);
    EXPECT_EQ(crb->mass, 7.5f);
    EXPECT_EQ(crb->maxAngularVelocity, 62.8f);
    EXPECT_FALSE(crb->useGravity);
    // The field values are copied, yet Rec() must differ, so that original and clone do not share
    // it.
    EXPECT_NE(crb->Rec(), rb->Rec());
}

}  // namespace

// Template data reaches the fields without the setters: a body authored with a mass below the
// floor, or with a hand-set inertia frame that is no rotation, must still get sane mass
// properties (with a warning) instead of an inertia for the wrong mass or a NaN pose.
TEST_F(RigidbodyTest, BadAuthoredMassPropertiesFallBackWithAWarning) {
    struct Case {
        const char* name;
        float mass;
        bool automaticInertia;
        Quat inertiaRotation;
    };
    const Case cases[] = {
        {"negative mass", -5, true, Quat(1, 0, 0, 0)},
        {"zero inertia rotation", 2, false, Quat(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = GameObject::Create(c.name);
        // Kept inactive while the raw fields are filled, so that the body is activated with the
        // bad values already in place.
        g->SetActive(false);
        g->GetTransform()->SetPosition({0, 5, 0});
        g->AddComponent<BoxCollider>()->size = {1, 1, 1};
        auto* rb = g->AddComponent<Rigidbody>();
        rb->mass = c.mass;
        rb->automaticInertiaTensor = c.automaticInertia;
        rb->inertiaTensor = {1, 1, 1};
        // A quaternion of length zero cannot be normalised: dividing by its length would give NaN.
        rb->inertiaTensorRotation = c.inertiaRotation;
        LogCapture log;
        g->SetActive(true);
        // At 1e-7 kg the unit cube has an inertia of 1e-7 / 6 = 1.7e-8, so even this tiny impulse
        // spins it at about 6.
        rb->AddTorque({0, 0, 1e-7f}, Rigidbody::ForceMode::Impulse);
        Step(10);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_GE(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(math::IsFinite(rb->GetTransform()->Position()));
        EXPECT_TRUE(math::IsFinite(rb->GetTransform()->Rotation()));
        EXPECT_TRUE(math::IsFinite(rb->InertiaTensorRotation()));
        EXPECT_LT(rb->GetTransform()->Position().y, 5);  // it falls
        if (c.mass < 0) {
            // The inertia belongs to the mass the body really has (1e-7 kg), not to 5 kg.
            EXPECT_LT(rb->InertiaTensor().x, 1e-6f);
        }
        DestroyImmediate(g);
    }
}

TEST_F(RigidbodyTest, InertiaRotationThatIsNoRotationIsRefused) {
    Rigidbody* rb = Box("box", {0, 5, 0});
    LogCapture log;
    // Through the setter a bad rotation is an error, one for each call, while the same value in
    // the raw field gives a warning on activation.
    rb->SetInertiaTensorRotation(Quat(0, 0, 0, 0));
    rb->SetInertiaTensorRotation(Quat(std::nanf(""), 0, 0, 1));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    Step(5);
    EXPECT_TRUE(math::IsFinite(rb->GetTransform()->Position()));
    EXPECT_TRUE(math::IsFinite(rb->InertiaTensorRotation()));
}
