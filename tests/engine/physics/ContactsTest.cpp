#include "PhysicsFixture.h"
#include "RagdollBuilder.h"

using namespace engine;
using physics_test::ContactLog;
using physics_test::Count;
using physics_test::PhysicsTest;

namespace {

class ContactsTest : public PhysicsTest {
protected:
    std::vector<std::string>& J() { return ContactLog::Journal(); }
};

TEST_F(ContactsTest, TriggerEnterAndExitAreToldOnceEachToBothSides) {
    BoxCollider* zone = TriggerBox("zone", {0, 0, 0}, {2, 2, 2});
    zone->GetGameObject()->AddComponent<ContactLog>();
    Rigidbody* ball = Ball("ball", {-5, 0, 0}, 0.25f);
    ball->GetGameObject()->AddComponent<ContactLog>();
    ball->SetUseGravity(false);
    ball->SetVelocity({5, 0, 0});
    Step(240);  // through the zone and out the other side
    EXPECT_EQ(Count(J(), "zone:TriggerEnter:ball"), 1);
    EXPECT_EQ(Count(J(), "ball:TriggerEnter:zone"), 1);
    EXPECT_EQ(Count(J(), "zone:TriggerExit:ball"), 1);
    EXPECT_EQ(Count(J(), "ball:TriggerExit:zone"), 1);
    EXPECT_EQ(J().size(), 4u);
    // A trigger pushes nothing: the ball kept its speed.
    EXPECT_NEAR(ball->Velocity().x, 5, 1e-4f);
}

// Within one step every exit is told before any enter, whatever the pair order: the zone and the
// ground the ball moves to entered the world before the zone it leaves, so their pairs come first.
TEST_F(ContactsTest, ExitsOfAStepAreToldBeforeItsEnters) {
    TriggerBox("zoneB", {5, 0.5f, 0}, {2, 2, 2});
    GameObject* ground = GameObject::Create("ground");
    ground->GetTransform()->SetPosition({5, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    TriggerBox("zoneA", {-5, 5, 0}, {2, 2, 2});
    Rigidbody* ball = Ball("ball", {-5, 5, 0});
    ball->SetUseGravity(false);
    ball->GetGameObject()->AddComponent<ContactLog>();
    Step();
    ASSERT_EQ(J(), (std::vector<std::string>{"ball:TriggerEnter:zoneA"}));
    J().clear();
    ball->GetTransform()->SetPosition({5, 0.49f, 0});  // out of A, into B, onto the ground
    Step();
    EXPECT_EQ(J(), (std::vector<std::string>{"ball:TriggerExit:zoneA", "ball:TriggerEnter:zoneB",
                                             "ball:CollisionEnter:ground"}));
}

TEST_F(ContactsTest, DestroyedTriggerTellsTheExitToWhatItTouched) {
    BoxCollider* zone = TriggerBox("zone", {0, 0, 0}, {2, 2, 2});
    Rigidbody* ball = Ball("ball", {0, 0, 0}, 0.25f);
    ball->SetUseGravity(false);
    ball->GetGameObject()->AddComponent<ContactLog>();
    Step();
    ASSERT_EQ(J(), (std::vector<std::string>{"ball:TriggerEnter:zone"}));
    Destroy(zone->GetGameObject());
    scene.ProcessDestroyQueue();
    EXPECT_EQ(J(), (std::vector<std::string>{"ball:TriggerEnter:zone", "ball:TriggerExit:zone"}));
    Step(5);
    EXPECT_EQ(J().size(), 2u);
}

// Destroys its own object (or another) from inside a contact message.
class Destroyer : public Component, public ICollisionReceiver {
    ZB_COMPONENT(Destroyer)
public:
    Ref<GameObject> victim;
    bool immediate = true;
    bool deactivate = false;
    void OnTriggerEnter(Collider&) override { Act(); }
    void OnCollisionEnter(const Collision&) override { Act(); }
    void Act() {
        if (!victim) return;
        if (deactivate) victim->SetActive(false);
        else if (immediate) DestroyImmediate(victim.Get());
        else Destroy(victim.Get());
    }
};

TEST_F(ContactsTest, DestroyingOrDeactivatingInsideAHandlerIsSafe) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        J().clear();
        BoxCollider* zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
        zone->GetGameObject()->AddComponent<ContactLog>();
        std::vector<Rigidbody*> balls;
        std::vector<Ref<GameObject>> owners;
        for (int i = 0; i < 3; ++i) {
            balls.push_back(Ball("b" + std::to_string(i), {float(i) - 1, 0, 0}, 0.25f));
            owners.emplace_back(balls.back()->GetGameObject());
            balls.back()->SetUseGravity(false);
            balls.back()->GetGameObject()->AddComponent<ContactLog>();
        }
        // The first ball to hear of the zone removes the second ball.
        auto* d = balls[0]->GetGameObject()->AddComponent<Destroyer>();
        d->victim = balls[1]->GetGameObject();
        d->immediate = mode == 0;
        d->deactivate = mode == 2;
        Step();
        scene.ProcessDestroyQueue();
        Step(3);
        EXPECT_EQ(Count(J(), "b0:TriggerEnter:zone"), 1);
        EXPECT_EQ(Count(J(), "b2:TriggerEnter:zone"), 1);
        // Whatever b1 heard, it heard an exit for every enter.
        EXPECT_EQ(Count(J(), "zone:TriggerEnter:b1"), Count(J(), "zone:TriggerExit:b1"));
        EXPECT_EQ(Count(J(), "b1:TriggerEnter:zone"), Count(J(), "b1:TriggerExit:zone"));
        DestroyImmediate(zone->GetGameObject());
        for (auto& b : owners)
            if (b) DestroyImmediate(b.Get());
    }
}

// Removes its own object's collider from inside a contact message: the removal tells trigger
// exits while the enter is still being told (a cut that destroys the part it was told about).
class ColliderRemover : public Component, public ICollisionReceiver {
    ZB_COMPONENT(ColliderRemover)
public:
    void OnTriggerEnter(Collider&) override {
        if (auto* c = GetGameObject()->GetComponent<SphereCollider>()) DestroyImmediate(c);
    }
};

TEST_F(ContactsTest, RemovingTheOwnColliderInsideAHandlerKeepsTellingTheOthers) {
    BoxCollider* zone = TriggerBox("zone", {0, 0, 0}, {2, 2, 2});
    zone->GetGameObject()->AddComponent<ContactLog>();
    Rigidbody* ball = Ball("ball", {0, 0, 0}, 0.25f);
    ball->SetUseGravity(false);
    ball->GetGameObject()->AddComponent<ColliderRemover>();
    ball->GetGameObject()->AddComponent<ContactLog>();  // told after the remover, on the same list
    Step();
    // The zone heard the enter and then the exit the removal caused.
    EXPECT_EQ(Count(J(), "zone:TriggerEnter:ball"), 1);
    EXPECT_EQ(Count(J(), "zone:TriggerExit:ball"), 1);
    EXPECT_EQ(Count(J(), "ball:TriggerExit:zone"), 1);
    EXPECT_EQ(ball->GetGameObject()->GetComponent<SphereCollider>(), nullptr);
    Step(5);
}

TEST_F(ContactsTest, CollisionEnterCarriesTheRelativeVelocityAndPoints) {
    GameObject* floor = Ground("floor");
    floor->AddComponent<ContactLog>();
    Rigidbody* ball = Ball("ball", {0, 0.6f, 0}, 0.5f);
    ball->GetGameObject()->AddComponent<ContactLog>();
    ball->SetUseGravity(false);
    ball->SetVelocity({0, -3, 0});
    Step(10);
    ASSERT_EQ(Count(J(), "ball:CollisionEnter:floor"), 1);
    ASSERT_EQ(Count(J(), "floor:CollisionEnter:ball"), 1);
    // The ball's view first (it entered the world first? no: the floor did), either way both.
    ASSERT_EQ(ContactLog::RelativeVelocities().size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(glm::length(ContactLog::RelativeVelocities()[size_t(i)]), 3, 0.05f);
    // Seen by the ball, the other side (the floor) moves up towards it.
    bool ballSaidUp = false;
    for (size_t i = 0; i < J().size(); ++i)
        if (J()[i] == "ball:CollisionEnter:floor") ballSaidUp = ContactLog::RelativeVelocities()[i].y > 2.9f;
    EXPECT_TRUE(ballSaidUp);
    ASSERT_FALSE(ContactLog::Points().empty());
    EXPECT_NEAR(ContactLog::Points()[0].point.y, 0, 0.02f);
    J().clear();
    Step(60);  // resting contact: no new enter
    EXPECT_TRUE(J().empty());
}

TEST_F(ContactsTest, ReceiversOnTheBodyObjectHearTheirChildColliders) {
    Ground("floor");
    GameObject* body = GameObject::Create("body");
    body->GetTransform()->SetPosition({0, 1, 0});
    body->AddComponent<Rigidbody>();
    body->AddComponent<ContactLog>();
    GameObject* foot = GameObject::Create("foot", body->GetTransform());
    foot->GetTransform()->SetLocalPosition({0, -0.5f, 0});
    foot->AddComponent<SphereCollider>()->SetRadius(0.2f);
    foot->AddComponent<ContactLog>();
    Step(60);
    EXPECT_EQ(Count(J(), "body:CollisionEnter:floor"), 1);
    EXPECT_EQ(Count(J(), "foot:CollisionEnter:floor"), 1);
}

TEST_F(ContactsTest, LayerMatrixAndIgnoredPairsLetBodiesPassThrough) {
    int debris = 12;
    Layers::SetName(debris, "Debris");
    GameObject* floor = Ground("floor");
    Rigidbody* a = Ball("a", {0, 1, 0});
    Rigidbody* b = Ball("b", {3, 1, 0});
    Rigidbody* c = Ball("c", {6, 1, 0});
    a->GetGameObject()->SetLayer(debris);
    World()->IgnoreLayerCollision(debris, Layers::Default);
    EXPECT_TRUE(World()->GetIgnoreLayerCollision(Layers::Default, debris));
    EXPECT_FALSE(World()->GetIgnoreLayerCollision(Layers::Default, Layers::Default));
    Physics::IgnoreCollision(*b->GetGameObject()->GetComponent<Collider>(), *floor->GetComponent<Collider>());
    EXPECT_TRUE(Physics::GetIgnoreCollision(*floor->GetComponent<Collider>(), *b->GetGameObject()->GetComponent<Collider>()));
    Step(120);
    EXPECT_LT(a->GetTransform()->Position().y, -1);
    EXPECT_LT(b->GetTransform()->Position().y, -1);
    EXPECT_NEAR(c->GetTransform()->Position().y, 0.5f, 0.02f);
    // Undoing the ignore takes effect for pairs that already overlap.
    Physics::IgnoreCollision(*c->GetGameObject()->GetComponent<Collider>(), *floor->GetComponent<Collider>());
    Step(60);
    EXPECT_LT(c->GetTransform()->Position().y, 0);
}

TEST_F(ContactsTest, TriggerOnARigidBodyRidesAlongAndPushesNothing) {
    GameObject* runner = GameObject::Create("runner");
    runner->AddComponent<Rigidbody>()->SetUseGravity(false);
    runner->AddComponent<ContactLog>();
    runner->AddComponent<SphereCollider>()->SetRadius(0.25f);
    GameObject* sense = GameObject::Create("sense", runner->GetTransform());
    auto* t = sense->AddComponent<SphereCollider>();
    t->radius = 1;
    t->isTrigger = true;
    t->Refresh();
    Rigidbody* target = Ball("target", {3, 0, 0}, 0.25f);
    target->SetUseGravity(false);
    runner->GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
    Step(300);
    EXPECT_EQ(Count(J(), "runner:TriggerEnter:target"), 1);
    EXPECT_EQ(glm::length(target->Velocity()), 0);
    // Its own body's colliders never count.
    EXPECT_EQ(Count(J(), "runner:TriggerEnter:runner"), 0);
}

}  // namespace

namespace {

// Pairs the matrix or an ignore rule rejects are dropped in the broadphase; a change of the rule
// while the two already overlap, at rest, must let them meet again at the next step.
TEST_F(ContactsTest, PairsMeetAgainWhenTheirRuleChangesWhileTheyOverlap) {
    int debris = 12;
    enum class Undo { Matrix, Layer, IgnoredPair };
    for (Undo undo : {Undo::Matrix, Undo::Layer, Undo::IgnoredPair}) {
        SCOPED_TRACE(int(undo));
        Scene scene("Refilter");
        Scene::SetActive(&scene);
        PhysicsWorld& w = PhysicsWorld::Of(scene);
        Rigidbody* a = Ball("a", {0, 0, 0});
        Rigidbody* b = Ball("b", {0.5f, 0, 0});  // half into a
        a->SetUseGravity(false);
        b->SetUseGravity(false);
        Collider& ac = *a->GetGameObject()->GetComponent<Collider>();
        Collider& bc = *b->GetGameObject()->GetComponent<Collider>();
        if (undo == Undo::IgnoredPair) {
            Physics::IgnoreCollision(ac, bc);
        } else {
            b->GetGameObject()->SetLayer(debris);
            w.IgnoreLayerCollision(debris, Layers::Default);
        }
        for (int i = 0; i < 10; ++i) w.Simulate(dt);
        EXPECT_EQ(b->GetTransform()->Position().x, 0.5f);
        switch (undo) {
            case Undo::Matrix: w.IgnoreLayerCollision(debris, Layers::Default, false); break;
            case Undo::Layer: b->GetGameObject()->SetLayer(Layers::Default); break;
            case Undo::IgnoredPair: Physics::IgnoreCollision(ac, bc, false); break;
        }
        for (int i = 0; i < 60; ++i) w.Simulate(dt);
        EXPECT_GT(b->GetTransform()->Position().x - a->GetTransform()->Position().x, 0.9f);
        Scene::SetActive(nullptr);
    }
    Scene::SetActive(&scene);
}

// A tackle trigger on a ragdoll's hips is for other characters: its own limbs, which it holds,
// never report to it, while another ragdoll's limbs inside it do.
TEST_F(ContactsTest, TriggerOnABodyTreeIgnoresTheTreesOwnBodies) {
    Ground("floor");
    GameObject* self = physics_test::BuildRagdoll("self", {0, 0, 0});
    GameObject* zone = GameObject::Create("zone", self->GetTransform());
    zone->GetTransform()->SetLocalPosition({0, -0.22f, 0});
    auto* trigger = zone->AddComponent<CapsuleCollider>();
    trigger->radius = 0.45f;
    trigger->height = 1.9f;
    trigger->isTrigger = true;
    trigger->Refresh();
    zone->AddComponent<ContactLog>();
    GameObject* other = physics_test::BuildRagdoll("other", {0.6f, 0, 0});
    std::vector<Collider*> otherParts;
    other->GetComponentsInChildren(otherParts);
    for (Collider* c : otherParts) c->GetGameObject()->SetName("other." + c->GetGameObject()->Name());
    Step(2);
    int fromOther = 0;
    for (const std::string& line : J()) {
        const bool others = line.rfind("zone:TriggerEnter:other.", 0) == 0;
        EXPECT_TRUE(others || line == "zone:TriggerEnter:floor") << line;
        fromOther += others;
    }
    EXPECT_GE(fromOther, 3);  // the other's hips, its left arm and thigh at least
}

}  // namespace
