#include "PhysicsFixture.h"
#include "RagdollBuilder.h"

#include "engine/physics/PhysicsInternal.h"

using namespace engine;
using physics_test::ContactLog;
using physics_test::PhysicsTest;

namespace {

class CharacterJointTest : public PhysicsTest {
protected:
    // A bar hanging from a world joint at the origin, its twist axis along x.
    Rigidbody* Bar(float low, float high) {
        GameObject* g = GameObject::Create("bar");
        auto* c = g->AddComponent<CapsuleCollider>();
        c->radius = 0.05f;
        c->height = 1;
        c->center = {0, -0.5f, 0};
        c->Refresh();
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetSleepThreshold(0);
        auto* j = g->AddComponent<CharacterJoint>();
        j->lowTwistLimit.limit = low;
        j->highTwistLimit.limit = high;
        j->swing1Limit.limit = 0;
        j->swing2Limit.limit = 0;
        j->Refresh();
        return rb;
    }
};

TEST_F(CharacterJointTest, TwistLimitsHoldUnderLoadWithTheRightSign) {
    World()->SetGravity({0, 0, 0});
    Rigidbody* bar = Bar(-10, 45);
    auto* joint = bar->GetGameObject()->GetComponent<CharacterJoint>();
    for (int i = 0; i < 240; ++i) {
        bar->AddTorque({30, 0, 0});
        Step();
    }
    // Positive twist is a right-handed turn of the body about the axis.
    EXPECT_NEAR(joint->CurrentAngles().x, 45, 3);
    EXPECT_NEAR(math::Angle(bar->GetTransform()->Rotation(), math::AngleAxis(45, math::Right)), 0, 3);
    for (int i = 0; i < 240; ++i) {
        bar->AddTorque({-30, 0, 0});
        Step();
    }
    EXPECT_NEAR(joint->CurrentAngles().x, -10, 3);
    // Locked swings stay put when pushed sideways, and the anchor holds.
    for (int i = 0; i < 120; ++i) {
        bar->AddTorque({0, 0, 30});
        bar->AddForce({0, -200, 0});
        Step();
    }
    EXPECT_NEAR(joint->CurrentAngles().z, 0, 2);
    EXPECT_NEAR(joint->CurrentAngles().y, 0, 2);
    EXPECT_LT(joint->Separation(), 0.01f);
}

// A controller drives a straight knee with angular accelerations on the lower leg alone, every
// step, against its limit at 0: the limit must hold through a chain of a 32 kg hips, a 7.5 kg
// thigh and a 4 kg leg, standing on the floor or hung from held hips.
TEST_F(CharacterJointTest, KneeLimitHoldsAgainstADriveOnTheLegEveryStep) {
    for (bool held : {false, true})
        for (float drive : {300.0f, 3000.0f, 10000.0f}) {
            SCOPED_TRACE(::testing::Message() << (held ? "held hips, " : "standing, ") << drive << " rad/s2");
            Scene run("KneeDrive");
            Scene::SetActive(&run);
            Ground("floor");
            GameObject* doll = physics_test::BuildRagdoll("doll", {0, 0, 0});
            doll->GetComponent<Rigidbody>()->SetIsKinematic(held);
            Rigidbody* legs[2] = {GameObject::Find("LegL")->GetComponent<Rigidbody>(),
                                  GameObject::Find("LegR")->GetComponent<Rigidbody>()};
            float worstOvershoot = 0, worstSeparation = 0;
            for (int i = 0; i < 240; ++i) {
                for (Rigidbody* leg : legs)  // against the knee's 0 limit (negative twist)
                    leg->AddTorque(-drive * (leg->GetTransform()->Rotation() * math::Right), Rigidbody::ForceMode::Acceleration);
                PhysicsWorld::Of(run).Simulate(dt);
                for (Rigidbody* leg : legs) {
                    auto* knee = leg->GetGameObject()->GetComponent<CharacterJoint>();
                    worstOvershoot = std::max(worstOvershoot, -knee->CurrentAngles().x);
                    worstSeparation = std::max(worstSeparation, knee->Separation());
                }
            }
            EXPECT_LT(worstOvershoot, 2.0f);
            EXPECT_LT(worstSeparation, 0.04f);
            Scene::SetActive(&scene);
        }
}

TEST_F(CharacterJointTest, RagdollOnTheGroundStaysInOnePieceWithinItsLimits) {
    Ground("floor");
    GameObject* doll = physics_test::BuildRagdoll("doll", {0, 0.05f, 0});
    std::vector<CharacterJoint*> joints;
    doll->GetComponentsInChildren(joints);
    ASSERT_EQ(joints.size(), 9u);
    // Knock it over and let it crumple.
    doll->GetComponent<Rigidbody>()->AddForce({0, 0, 300}, Rigidbody::ForceMode::Impulse);
    float worstSeparation = 0, worstOvershoot = 0;
    for (int i = 0; i < 360; ++i) {
        Step();
        for (CharacterJoint* j : joints) {
            worstSeparation = std::max(worstSeparation, j->Separation());
            Vec3 a = j->CurrentAngles();
            worstOvershoot = std::max(worstOvershoot, a.x - j->highTwistLimit.limit);
            worstOvershoot = std::max(worstOvershoot, j->lowTwistLimit.limit - a.x);
            worstOvershoot = std::max(worstOvershoot, std::fabs(a.y) - j->swing1Limit.limit);
        }
    }
    EXPECT_EQ(World()->JointCount(), 9);
    EXPECT_LT(worstSeparation, 0.04f);
    EXPECT_LT(worstOvershoot, 10.0f);
    std::vector<Rigidbody*> bodies;
    doll->GetComponentsInChildren(bodies);
    for (Rigidbody* rb : bodies) {
        EXPECT_TRUE(math::IsFinite(rb->GetTransform()->Position()));
        EXPECT_GT(rb->GetTransform()->Position().y, -0.05f) << rb->GetGameObject()->Name();
        EXPECT_LT(glm::length(rb->Velocity()), 1.0f) << rb->GetGameObject()->Name();
    }
}

TEST_F(CharacterJointTest, JoinedBodiesDoNotCollideUnlessAsked) {
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        ContactLog::Journal().clear();
        World()->SetGravity({0, 0, 0});
        Rigidbody* a = Box("a", {0, 0, 0});
        Rigidbody* b = Box("b", {0.5f, 0, 0});  // overlapping halfway
        a->GetGameObject()->AddComponent<ContactLog>();
        auto* j = b->GetGameObject()->AddComponent<CharacterJoint>();
        j->enableCollision = enable;
        j->SetConnectedBody(a);
        Step(10);
        EXPECT_EQ(physics_test::Count(ContactLog::Journal(), "a:CollisionEnter:b"), enable ? 1 : 0);
        DestroyImmediate(a->GetGameObject());
        DestroyImmediate(b->GetGameObject());
    }
}

// With Bullet's shuffled row order the joint rows are solved in Bullet's own pool; the impulses
// they end the step with are what the joint keeps for the next step (the rows holding the bar up
// carry its weight, about m g dt a step).
TEST_F(CharacterJointTest, ShuffledRowOrderKeepsTheImpulsesTheRowsEndedWith) {
    Rigidbody* bar = Bar(-10, 10);
    physics_detail::WorldImpl& w = World()->Impl();
    w.world->getSolverInfo().m_solverMode |= SOLVER_RANDMIZE_ORDER;
    Step(60);
    ASSERT_EQ(w.joints.size(), 1u);
    const physics_detail::JointWarmCache& cache = w.joints[0]->warm;
    float carried = 0;
    for (int k = 0; k < cache.count; ++k) carried += std::fabs(cache.rows[size_t(k)].impulse);
    EXPECT_GT(carried, 0.5f * 2 * 9.81f / 120);
    EXPECT_LT(bar->GetGameObject()->GetComponent<CharacterJoint>()->Separation(), 0.01f);
}

// A kinematic body carried along by its transform takes a limb jointed to it with it: the
// solver's rows act on a moving body with no inverse mass, and on a body of the world, in one step.
TEST_F(CharacterJointTest, LimbFollowsTheKinematicBodyItHangsFrom) {
    Rigidbody* carrier = Box("carrier", {0, 2, 0}, {0.2f, 0.2f, 0.2f});
    carrier->SetIsKinematic(true);
    Rigidbody* limb = Box("limb", {0, 1.5f, 0}, {0.1f, 0.8f, 0.1f}, 3);
    limb->SetSleepThreshold(0);
    auto* j = limb->GetGameObject()->AddComponent<CharacterJoint>();
    j->anchor = {0, 0.5f, 0};
    j->SetConnectedBody(carrier);
    Rigidbody* bar = Bar(-20, 20);  // the world joint in the same step
    Step(30);
    for (int i = 0; i < 240; ++i) {
        carrier->GetTransform()->SetPosition({0.005f * float(i), 2, 0});  // 0.6 m/s along x
        Step();
        ASSERT_LT(j->Separation(), 0.02f) << "step " << i;
    }
    EXPECT_NEAR(limb->GetTransform()->Position().x, carrier->GetTransform()->Position().x, 0.2f);
    EXPECT_LT(bar->GetGameObject()->GetComponent<CharacterJoint>()->Separation(), 0.01f);
}

TEST_F(CharacterJointTest, ClonedRagdollGetsItsOwnBodiesAndJoints) {
    Ground("floor");
    GameObject* doll = physics_test::BuildRagdoll("doll", {0, 0, 0});
    Step(30);
    GameObject* clone = Instantiate(*doll, Vec3(5, 1.12f, 0), math::Identity);
    Step();
    EXPECT_EQ(World()->BodyCount(), 20);
    EXPECT_EQ(World()->JointCount(), 18);
    // Pushing the clone leaves the original alone.
    clone->GetComponent<Rigidbody>()->AddForce({0, 0, 500}, Rigidbody::ForceMode::Impulse);
    Vec3 before = doll->GetTransform()->Position();
    Step(30);
    EXPECT_LT(glm::length(doll->GetTransform()->Position() - before), 0.05f);
    EXPECT_GT(clone->GetTransform()->Position().z, 0.1f);
    std::vector<CharacterJoint*> joints;
    clone->GetComponentsInChildren(joints);
    for (CharacterJoint* j : joints) EXPECT_LT(j->Separation(), 0.04f);
    EXPECT_EQ(joints[0]->ConnectedBody(), clone->GetComponent<Rigidbody>());
}

// The connected body is destroyed while the joint lives: the joint holds to the world from where
// it is, not from the old body's local anchor taken as a world point (which yanks the limb there).
TEST_F(CharacterJointTest, DestroyedConnectedBodyLeavesTheLimbWhereItIs) {
    World()->SetGravity({0, 0, 0});
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform()->SetPosition({3, 5, 0});
    parent->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* prb = parent->AddComponent<Rigidbody>();
    prb->SetIsKinematic(true);
    GameObject* limb = GameObject::Create("limb");
    limb->GetTransform()->SetPosition({3, 4.5f, 0});
    auto* c = limb->AddComponent<CapsuleCollider>();
    c->radius = 0.05f;
    c->height = 0.6f;
    c->center = {0, -0.3f, 0};
    c->Refresh();
    auto* rb = limb->AddComponent<Rigidbody>();
    rb->SetSleepThreshold(0);
    auto* j = limb->AddComponent<CharacterJoint>();
    j->SetConnectedBody(prb);
    Step(5);
    ASSERT_LT(j->Separation(), 0.01f);
    LogCapture log;
    DestroyImmediate(parent);
    Step(30);
    EXPECT_LT(glm::length(limb->GetTransform()->Position() - Vec3(3, 4.5f, 0)), 0.05f);
    EXPECT_LT(j->Separation(), 0.01f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "connected body"));
}

TEST_F(CharacterJointTest, JointWithoutABodyIsReported) {
    LogCapture log;
    GameObject::Create("lonely")->AddComponent<CharacterJoint>();
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "needs a Rigidbody"));
}

}  // namespace
