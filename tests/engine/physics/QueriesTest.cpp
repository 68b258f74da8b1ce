#include "PhysicsFixture.h"

#include <array>

using namespace engine;
using physics_test::PhysicsTest;

namespace {

class QueriesTest : public PhysicsTest {
protected:
    // Three unit boxes along +x at 5, 10 and 15, the middle one a trigger, the last on layer 3.
    void Row() {
        Box("near", {5, 0, 0})->SetIsKinematic(true);
        TriggerBox("zone", {10, 0, 0}, {1, 1, 1});
        GameObject* far = Box("far", {15, 0, 0})->GetGameObject();
        far->GetComponent<Rigidbody>()->SetIsKinematic(true);
        far->SetLayer(3);
    }
    static std::vector<std::string> Names(std::span<const RaycastHit> hits) {
        std::vector<std::string> n;
        for (auto& h : hits) n.push_back(h.collider->GetGameObject()->Name());
        return n;
    }
};

TEST_F(QueriesTest, RayCastReportsEveryHitNearestFirst) {
    Row();
    std::array<RaycastHit, 8> hits;
    int n = Physics::RaycastNonAlloc({0, 0, 0}, {2, 0, 0}, hits);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"near", "zone", "far"}));
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
    EXPECT_EQ(hits[0].GetRigidbody(), GameObject::Find("near")->GetComponent<Rigidbody>());
    EXPECT_EQ(hits[1].GetRigidbody(), nullptr);

    struct Case {
        float maxDistance;
        unsigned mask;
        Physics::QueryTriggerInteraction triggers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {6, Physics::DefaultRaycastLayers, Physics::QueryTriggerInteraction::UseGlobal, {"near"}},
        {Physics::Infinity, Physics::DefaultRaycastLayers, Physics::QueryTriggerInteraction::Ignore, {"near", "far"}},
        {Physics::Infinity, ~(1u << 3), Physics::QueryTriggerInteraction::Collide, {"near", "zone"}},
        {Physics::Infinity, 1u << 3, Physics::QueryTriggerInteraction::UseGlobal, {"far"}},
    };
    for (const Case& c : cases) {
        n = Physics::RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, hits, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(Names({hits.data(), size_t(n)}), c.expected);
    }
    Physics::SetQueriesHitTriggers(false);
    n = Physics::RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, hits);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"near", "far"}));
    // A small buffer keeps the nearest.
    n = Physics::RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, std::span<RaycastHit>(hits.data(), 1));
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"near"}));
    RaycastHit one;
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, one));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, one));
}

TEST_F(QueriesTest, RayHitsNameTheColliderOfACompoundPart) {
    GameObject* body = GameObject::Create("body");
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    body->AddComponent<SphereCollider>();
    GameObject* arm = GameObject::Create("arm", body->GetTransform());
    arm->GetTransform()->SetLocalPosition({0, 0, 3});
    arm->AddComponent<BoxCollider>();
    std::array<RaycastHit, 4> hits;
    int n = Physics::RaycastNonAlloc({0, 10, 3}, {0, -1, 0}, hits);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider->GetGameObject(), arm);
    EXPECT_EQ(hits[0].GetRigidbody(), body->GetComponent<Rigidbody>());
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
    n = Physics::RaycastNonAlloc({0, 10, 0}, {0, -1, 0}, hits);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider->GetGameObject(), body);
}

TEST_F(QueriesTest, SphereCastFindsWhatTheSweptSphereTouches) {
    Row();
    Ground("floor", {40, 1, 40});
    GameObject::Find("floor")->GetTransform()->SetPosition({0, -3, 0});
    std::array<RaycastHit, 8> hits;
    // Passing 0.4 above the boxes' tops with radius 0.5: the sphere grazes all three.
    int n = Physics::SphereCastNonAlloc({0, 0.9f, 0}, 0.5f, {1, 0, 0}, hits, 20);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"near", "zone", "far"}));
    // Straight down from above the near box: it and then the floor.
    n = Physics::SphereCastNonAlloc({5, 5, 0}, 0.1f, {0, -1, 0}, hits, 10);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"near", "floor"}));
    EXPECT_NEAR(hits[0].distance, 4.4f, 1e-2f);
    EXPECT_NEAR(hits[0].point.y, 0.5f, 1e-2f);
    // A start inside a collider reports it at distance 0.
    n = Physics::SphereCastNonAlloc({5, 0, 0}, 0.1f, {0, -1, 0}, hits, 10);
    ASSERT_GE(n, 1);
    EXPECT_EQ(hits[0].collider->GetGameObject()->Name(), "near");
    EXPECT_EQ(hits[0].distance, 0);
}

TEST_F(QueriesTest, OverlapSphereListsTouchingColliders) {
    Row();
    std::array<Collider*, 8> found;
    int n = Physics::OverlapSphereNonAlloc({7.5f, 0, 0}, 2.1f, found);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(found[0]->GetGameObject()->Name(), "near");
    EXPECT_EQ(found[1]->GetGameObject()->Name(), "zone");
    n = Physics::OverlapSphereNonAlloc({7.5f, 0, 0}, 2.1f, found, Physics::AllLayers, Physics::QueryTriggerInteraction::Ignore);
    EXPECT_EQ(n, 1);
    n = Physics::OverlapSphereNonAlloc({7.5f, 0, 0}, 1.9f, found);
    EXPECT_EQ(n, 0);
    n = Physics::OverlapSphereNonAlloc({15, 0, 0}, 0.1f, found, 1u << 3);
    EXPECT_EQ(n, 1);
}

TEST_F(QueriesTest, BadQueriesLogAndReturnNothing) {
    Row();
    std::array<RaycastHit, 4> hits;
    std::array<Collider*, 4> found;
    LogCapture log;
    EXPECT_EQ(Physics::RaycastNonAlloc({std::nanf(""), 0, 0}, {1, 0, 0}, hits), 0);
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, -1, {1, 0, 0}, hits), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, std::nanf(""), found), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 0}, hits), 0);
}

TEST_F(QueriesTest, DebugShapesListEveryColliderWithItsWorldPose) {
    Row();
    Box("moved", {0, 2, 0})->GetTransform()->SetRotation(math::AngleAxis(90, math::Up));
    std::vector<DebugShape> shapes;
    World()->CollectDebugShapes(shapes);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[1].collider->GetGameObject()->Name(), "zone");
    EXPECT_TRUE(shapes[1].isTrigger);
    EXPECT_TRUE(shapes[1].isStatic);
    EXPECT_NEAR(shapes[3].position.y, 2, 1e-5f);
    EXPECT_NEAR(math::Angle(shapes[3].rotation, math::AngleAxis(90, math::Up)), 0, 0.1f);
    EXPECT_EQ(shapes[3].halfExtents, Vec3(0.5f));
}

}  // namespace
