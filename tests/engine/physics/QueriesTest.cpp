#include "PhysicsFixture.h"

#include "engine/core/MeshPrimitives.h"
#include "engine/core/Random.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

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

// A static moved by its transform must be met where it is now, by a query and by a body falling
// onto it, and not where it was (whatever keeps the broadphase's box of a static up to date).
TEST_F(QueriesTest, AMovedStaticIsMetWhereItIsNow) {
    GameObject* slab = Ground("slab", {4, 1, 4});
    Step(3);  // long enough to have settled among the statics
    slab->GetTransform()->SetPosition({20, -0.5f, 0});
    Rigidbody* ball = Ball("ball", {20, 2, 0}, 0.5f);
    Step();
    std::array<RaycastHit, 4> hits;
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 5, 0}, {0, -1, 0}, hits, 10), 0);
    ASSERT_EQ(Physics::RaycastNonAlloc({20, 5, 1.5f}, {0, -1, 0}, hits, 10), 1);
    EXPECT_EQ(hits[0].collider->GetGameObject(), slab);
    EXPECT_NEAR(hits[0].point.y, 0, 1e-3f);
    EXPECT_EQ(Physics::SphereCastNonAlloc({20, 5, -1.5f}, 0.2f, {0, -1, 0}, hits, 10), 1);
    Step(120);
    EXPECT_NEAR(ball->Position().y, 0.5f, 0.05f);  // resting on the slab, not fallen through
}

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
    World()->SetQueriesHitTriggers(false);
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

// A sphere meeting a box on a face is worked out exactly, everything else by Bullet's convex cast:
// random casts at boxes of every pose (static, turned, a body's) must agree with Bullet's own cast
// of the same sphere at the same box, hit or miss, on the face, edge or corner it meets first.
TEST_F(QueriesTest, SphereCastAtBoxesAgreesWithBulletsConvexCast) {
    struct Case {
        const char* name;
        Vec3 size;
        Quat rotation;
        bool body;
    };
    const Case cases[] = {
        {"ground slab", {8, 1, 8}, math::Identity, false},
        {"turned box", {1, 0.4f, 2}, math::AngleAxis(35, glm::normalize(Vec3(1, 1, 0))), false},
        {"tilted body", {0.5f, 1.5f, 0.8f}, math::AngleAxis(-60, glm::normalize(Vec3(0.2f, 1, -0.5f))), true},
    };
    RandomGenerator rng(7);
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * rng.Next01(); };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene run("SphereCastAtBoxes");
        Scene::SetActive(&run);
        GameObject* g = GameObject::Create("box");
        g->GetTransform()->SetPositionAndRotation({0.3f, -0.2f, 0.1f}, k.rotation);
        g->AddComponent<BoxCollider>()->SetSize(k.size);
        if (k.body) g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // Far markers, so that no cast is shortened to the world's extent (Bullet's cast of the
        // same sphere over another length lands up to 2 cm elsewhere on a rounded edge).
        for (float at : {-200.0f, 200.0f}) {
            GameObject* m = GameObject::Create("marker");
            m->GetTransform()->SetPosition({at, at, at});
            m->AddComponent<SphereCollider>()->SetRadius(0.1f);
        }
        // Bullet's reference: the same box alone, swept by Bullet's own convex cast.
        btBoxShape refBox(btVector3(k.size.x, k.size.y, k.size.z) * 0.5f);
        btCollisionObject ref;
        ref.setCollisionShape(&refBox);
        ref.setWorldTransform(btTransform(btQuaternion(k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w),
                                          btVector3(0.3f, -0.2f, 0.1f)));
        int faceHits = 0, missesSeen = 0;
        for (int i = 0; i < 300; ++i) {
            const Vec3 from{range(-6, 6), range(-6, 6), range(-6, 6)};
            const Vec3 aim = Vec3{range(-2, 2), range(-2, 2), range(-2, 2)} - from;
            const float radius = range(0.05f, 0.6f), length = range(2, 14);
            std::array<Collider*, 2> touching;
            if (Physics::OverlapSphereNonAlloc(from, radius, touching) > 0) continue;  // starts are tested above
            std::array<RaycastHit, 2> hits;
            const int n = Physics::SphereCastNonAlloc(from, radius, aim, hits, length);
            const btVector3 a(from.x, from.y, from.z);
            const btVector3 dir = btVector3(aim.x, aim.y, aim.z).normalized();
            btSphereShape sphere(radius);
            btCollisionWorld::ClosestConvexResultCallback cb(a, a + dir * length);
            btCollisionWorld::objectQuerySingle(&sphere, btTransform(btQuaternion::getIdentity(), a),
                                                btTransform(btQuaternion::getIdentity(), a + dir * length), &ref,
                                                &refBox, ref.getWorldTransform(), cb, 0);
            SCOPED_TRACE(::testing::Message() << "cast " << i);
            // A hit on a face, ours or Bullet's, is checked; rounded edges and corners go to
            // Bullet's iterative cast on both sides, which is not consistent with itself there (the
            // cast through the world, before this fast path too, misses a grazing edge that the
            // same cast at the lone box finds), so those are not compared.
            auto onFace = [&](Vec3 worldNormal) {
                const Vec3 l = glm::inverse(k.rotation) * worldNormal;
                return std::max({std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)}) > 0.9999f;
            };
            const btVector3 rn = cb.hasHit() ? cb.m_hitNormalWorld.normalized() : btVector3(0, 0, 0);
            const bool refFace = cb.hasHit() && onFace(Vec3(rn.x(), rn.y(), rn.z()));
            const bool ourFace = n > 0 && onFace(hits[0].normal);
            if (!n && !cb.hasHit()) ++missesSeen;
            if (!refFace && !ourFace) continue;
            ASSERT_EQ(n, 1);
            ASSERT_TRUE(cb.hasHit());
            EXPECT_NEAR(hits[0].distance, cb.m_closestHitFraction * length, 2e-2f);
            if (!ourFace) continue;  // Bullet's face hit beside an edge our side leaves to Bullet
            ++faceHits;
            // Exact: clear of the box just before the reported distance, touching just after, on a
            // face turned against the cast; Bullet's iterative cast lands within a couple of cm.
            const Vec3 unit = glm::normalize(aim), at = from + unit * hits[0].distance;
            std::array<Collider*, 2> found;
            EXPECT_EQ(Physics::OverlapSphereNonAlloc(from + unit * (hits[0].distance - 2e-3f), radius, found), 0);
            EXPECT_EQ(Physics::OverlapSphereNonAlloc(from + unit * (hits[0].distance + 2e-3f), radius, found), 1);
            EXPECT_LT(glm::dot(hits[0].normal, unit), 0);
            EXPECT_NEAR(glm::distance(hits[0].point, at - hits[0].normal * radius), 0, 1e-3f);
        }
        EXPECT_GT(faceHits, 15);
        EXPECT_GT(missesSeen, 30);
        Scene::SetActive(&scene);
    }
}

// What a sphere cast reports where it starts must be what touches the sphere there, for every
// kind of shape, on its own or a part of a body, whatever the mask and trigger choice; the
// contact test behind OverlapSphere is the reference.
TEST_F(QueriesTest, SphereCastStartOverlapsAgreeWithOverlapSphere) {
    const Vec3 o(10, 3, -7);  // away from the origin: start hits have a zero point
    GameObject* box = GameObject::Create("box");
    box->GetTransform()->SetPositionAndRotation(o, math::AngleAxis(30, Vec3(1, 1, 0)));
    box->AddComponent<BoxCollider>()->SetSize({1, 0.6f, 0.8f});
    GameObject* ball = GameObject::Create("ball");
    ball->GetTransform()->SetPosition(o + Vec3(1.2f, 0, 0));
    ball->AddComponent<SphereCollider>()->SetRadius(0.4f);
    GameObject* capsule = GameObject::Create("capsule");
    capsule->GetTransform()->SetPositionAndRotation(o + Vec3(-1.2f, 0, 0), math::AngleAxis(60, math::Forward));
    auto* cc = capsule->AddComponent<CapsuleCollider>();
    cc->radius = 0.25f;
    cc->height = 1.2f;
    cc->isTrigger = true;
    cc->Refresh();
    GameObject* hull = GameObject::Create("hull");
    hull->GetTransform()->SetPosition(o + Vec3(0, 0, 1.3f));
    hull->SetLayer(3);
    auto* hc = hull->AddComponent<MeshCollider>();
    hc->convex = true;
    hc->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Box({0.8f, 0.5f, 0.6f})));
    GameObject* terrain = GameObject::Create("terrain");
    terrain->GetTransform()->SetPositionAndRotation(o + Vec3(0, -0.9f, 0), math::AngleAxis(10, math::Right));
    terrain->AddComponent<MeshCollider>()->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Box({3, 0.2f, 3})));
    // A body of two parts: a sphere on it and a box on a child, turned.
    GameObject* body = GameObject::Create("body");
    body->GetTransform()->SetPosition(o + Vec3(0, 0, -1.4f));
    body->AddComponent<SphereCollider>()->SetRadius(0.3f);
    GameObject* arm = GameObject::Create("arm", body->GetTransform());
    arm->GetTransform()->SetLocalPosition({0.5f, 0, 0});
    arm->GetTransform()->SetLocalRotation(math::AngleAxis(45, math::Up));
    arm->AddComponent<BoxCollider>()->SetSize({0.6f, 0.2f, 0.2f});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    Step();

    struct Query {
        unsigned mask;
        Physics::QueryTriggerInteraction triggers;
    };
    const Query queries[] = {{Physics::AllLayers, Physics::QueryTriggerInteraction::Collide},
                             {Physics::DefaultRaycastLayers & ~(1u << 3), Physics::QueryTriggerInteraction::Ignore}};
    std::array<RaycastHit, 16> hits;
    std::array<Collider*, 16> found;
    Random::InitState(7);
    int compared = 0, overlapping = 0;
    for (int i = 0; i < 1500; ++i) {
        Vec3 c = o + Vec3(Random::Range(-2.0f, 2.0f), Random::Range(-1.2f, 0.8f), Random::Range(-2.2f, 2.2f));
        float r = Random::Range(0.02f, 0.5f);
        for (const Query& q : queries) {
            int n = Physics::SphereCastNonAlloc(c, r, {0, 1, 0}, hits, 0.01f, q.mask, q.triggers);
            std::vector<std::string> cast, overlap;
            for (int k = 0; k < n; ++k)
                if (hits[size_t(k)].distance == 0 && hits[size_t(k)].point == Vec3(0))
                    cast.push_back(hits[size_t(k)].collider->GetGameObject()->Name());
            int m = Physics::OverlapSphereNonAlloc(c, r, found, q.mask, q.triggers);
            for (int k = 0; k < m; ++k) overlap.push_back(found[size_t(k)]->GetGameObject()->Name());
            std::sort(cast.begin(), cast.end());
            std::sort(overlap.begin(), overlap.end());
            EXPECT_EQ(cast, overlap) << "sphere at " << c.x << " " << c.y << " " << c.z << " radius " << r;
            ++compared;
            overlapping += m > 0;
        }
    }
    EXPECT_GT(overlapping, compared / 3);  // the samples do probe the shapes
}

// Through a crowd (a deep broadphase tree of statics and bodies), a sphere cast straight down, as
// a character's ground cast, or along any direction reports every collider the swept sphere
// touches and none it does not: spheres slid along the path in small steps are the reference. It
// still does after a third of the crowd is gone, the bodies in it have been moved and others added
// (the broadphase keeps its leaves in cells as they come, go and move).
TEST_F(QueriesTest, SphereCastsThroughACrowdMissNothingAndInventNothing) {
    Random::InitState(11);
    std::vector<GameObject*> crowd;
    auto add = [&](int i) {
        GameObject* g = GameObject::Create("thing" + std::to_string(i));
        g->GetTransform()->SetPositionAndRotation(
            {Random::Range(-10.0f, 10.0f), Random::Range(-1.0f, 3.0f), Random::Range(-10.0f, 10.0f)},
            math::AngleAxis(Random::Range(0.0f, 90.0f), glm::normalize(Vec3(Random::Range(-1.0f, 1.0f), 1, 0.3f))));
        if (i % 2) g->AddComponent<SphereCollider>()->SetRadius(Random::Range(0.05f, 0.4f));
        else g->AddComponent<BoxCollider>()->SetSize({Random::Range(0.1f, 0.8f), Random::Range(0.1f, 0.8f), Random::Range(0.1f, 0.8f)});
        if (i % 3 == 0) g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        crowd.push_back(g);
    };
    for (int i = 0; i < 400; ++i) add(i);
    Ground("floor", {30, 1, 30});
    Step();

    std::array<RaycastHit, 64> hits;
    std::array<Collider*, 64> found;
    auto castThroughTheCrowd = [&](const char* when) {
        int hitsSeen = 0;
        for (int i = 0; i < 120; ++i) {
            const Vec3 from{Random::Range(-9.0f, 9.0f), Random::Range(1.0f, 4.0f), Random::Range(-9.0f, 9.0f)};
            const Vec3 dir = i % 2 ? Vec3(0, -1, 0)
                                   : glm::normalize(Vec3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 0.2f), Random::Range(-1.0f, 1.0f)));
            const float radius = Random::Range(0.05f, 0.3f), length = Random::Range(0.3f, 6.0f);
            const int n = Physics::SphereCastNonAlloc(from, radius, dir, hits, length);
            ASSERT_LT(n, int(hits.size()));
            std::vector<Collider*> cast;
            for (int k = 0; k < n; ++k) cast.push_back(hits[size_t(k)].collider);
            std::sort(cast.begin(), cast.end());
            // Every 2 cm: what a slightly smaller sphere touches must be hit; what is hit, a
            // slightly larger sphere (reaching past the gaps between the steps) must touch.
            std::vector<Collider*> surely, maybe;
            for (float t = 0; t <= length; t += 0.02f) {
                const Vec3 at = from + dir * t;
                for (int k = 0, m = Physics::OverlapSphereNonAlloc(at, radius - 0.01f, found); k < m; ++k) surely.push_back(found[size_t(k)]);
                for (int k = 0, m = Physics::OverlapSphereNonAlloc(at, radius + 0.02f, found); k < m; ++k) maybe.push_back(found[size_t(k)]);
            }
            std::sort(surely.begin(), surely.end());
            surely.erase(std::unique(surely.begin(), surely.end()), surely.end());
            std::sort(maybe.begin(), maybe.end());
            SCOPED_TRACE(::testing::Message() << when << ", cast " << i);
            EXPECT_TRUE(std::includes(cast.begin(), cast.end(), surely.begin(), surely.end()));
            EXPECT_TRUE(std::includes(maybe.begin(), maybe.end(), cast.begin(), cast.end()));
            hitsSeen += n;
        }
        EXPECT_GT(hitsSeen, 80) << when;  // the casts do meet the crowd
    };
    castThroughTheCrowd("at first");

    for (size_t i = 0; i < crowd.size(); ++i) {
        if (i % 3 == 1) DestroyImmediate(crowd[i]);
        else if (auto* rb = crowd[i]->GetComponent<Rigidbody>())
            rb->GetTransform()->SetPosition({Random::Range(-10.0f, 10.0f), Random::Range(-1.0f, 3.0f), Random::Range(-10.0f, 10.0f)});
    }
    for (int i = 400; i < 500; ++i) add(i);
    Step();
    castThroughTheCrowd("after the changes");
}

TEST_F(QueriesTest, SphereCastFromInsideReportsTheStartFirstAndSweepsOnForTheRest) {
    // The ragdoll's ground cast: from inside a body's box and a trigger riding on it, down past
    // a leg to the ground.
    Ground("floor");
    GameObject* hips = Box("hips", {0, 1.1f, 0}, {0.34f, 0.56f, 0.22f})->GetGameObject();
    GameObject* zone = GameObject::Create("zone", hips->GetTransform());
    auto* trigger = zone->AddComponent<CapsuleCollider>();
    trigger->radius = 0.45f;
    trigger->height = 1.9f;
    trigger->isTrigger = true;
    trigger->Refresh();
    hips->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Rigidbody* leg = Box("leg", {0, 0.4f, 0}, {0.1f, 0.4f, 0.1f});
    leg->SetIsKinematic(true);
    Step();
    std::array<RaycastHit, 1024> hits;
    int n = Physics::SphereCastNonAlloc({0, 1.1f, 0}, 0.1f, {0, -1, 0}, hits, 2);
    std::vector<std::string> names = Names({hits.data(), size_t(n)});
    ASSERT_EQ(names.size(), 4u);
    // The two start overlaps at distance 0 (by instance order), then the leg and the floor.
    std::vector<std::string> start(names.begin(), names.begin() + 2);
    std::sort(start.begin(), start.end());
    EXPECT_EQ(start, (std::vector<std::string>{"hips", "zone"}));
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[1].distance, 0);
    EXPECT_EQ(hits[0].normal, Vec3(0, 1, 0));
    EXPECT_EQ(names[2], "leg");
    EXPECT_NEAR(hits[2].distance, 1.1f - 0.6f - 0.1f, 1e-2f);
    EXPECT_EQ(names[3], "floor");
    EXPECT_NEAR(hits[3].distance, 1.0f, 1e-2f);
    EXPECT_NEAR(hits[3].point.y, 0, 1e-2f);
    // Ignoring triggers drops the zone and nothing else.
    n = Physics::SphereCastNonAlloc({0, 1.1f, 0}, 0.1f, {0, -1, 0}, hits, 2, Physics::DefaultRaycastLayers,
                                    Physics::QueryTriggerInteraction::Ignore);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"hips", "leg", "floor"}));
}

TEST_F(QueriesTest, QueriesLeaveOutTheHierarchyTheyAreToldToIgnore) {
    // A character's ground cast from inside its hips and tackle trigger, down past its own leg and
    // another character's part to the ground: with the character's root ignored, only the others.
    Ground("floor");
    GameObject* hips = Box("hips", {0, 1.1f, 0}, {0.34f, 0.56f, 0.22f})->GetGameObject();
    hips->GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* zone = GameObject::Create("zone", hips->GetTransform());
    auto* trigger = zone->AddComponent<CapsuleCollider>();
    trigger->radius = 0.45f;
    trigger->height = 1.9f;
    trigger->isTrigger = true;
    trigger->Refresh();
    Rigidbody* leg = Box("leg", {0, 0.6f, 0}, {0.1f, 0.3f, 0.1f});
    leg->SetIsKinematic(true);
    leg->GetTransform()->SetParent(hips->GetTransform());
    GameObject* otherRoot = GameObject::Create("otherRoot");
    Rigidbody* other = Box("other", {0, 0.2f, 0}, {0.3f, 0.1f, 0.3f});
    other->SetIsKinematic(true);
    other->GetTransform()->SetParent(otherRoot->GetTransform());
    Step();
    const Transform* self = hips->GetTransform();
    std::array<RaycastHit, 16> hits;
    int n = Physics::SphereCastNonAlloc({0, 1.1f, 0}, 0.1f, {0, -1, 0}, hits, 2);
    EXPECT_EQ(n, 5);
    n = Physics::SphereCastNonAlloc({0, 1.1f, 0}, 0.1f, {0, -1, 0}, hits, 2, Physics::DefaultRaycastLayers,
                                    Physics::QueryTriggerInteraction::UseGlobal, self);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"other", "floor"}));
    EXPECT_NEAR(hits[1].point.y, 0, 1e-2f);
    // A one-place buffer gets the nearest of the others, not a part of its own.
    n = Physics::SphereCastNonAlloc({0, 1.1f, 0}, 0.1f, {0, -1, 0}, std::span(hits.data(), 1), 2,
                                    Physics::DefaultRaycastLayers, Physics::QueryTriggerInteraction::UseGlobal, self);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"other"}));
    n = Physics::RaycastNonAlloc({0, 1.1f, 0}, {0, -1, 0}, hits, 2, Physics::DefaultRaycastLayers,
                                 Physics::QueryTriggerInteraction::UseGlobal, self);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"other", "floor"}));
    // Ignoring the leg's object leaves out the leg alone (a ray from inside the hips never hits them).
    n = Physics::RaycastNonAlloc({0, 1.1f, 0}, {0, -1, 0}, hits, 2, Physics::DefaultRaycastLayers,
                                 Physics::QueryTriggerInteraction::Ignore);
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"leg", "other", "floor"}));
    n = Physics::RaycastNonAlloc({0, 1.1f, 0}, {0, -1, 0}, hits, 2, Physics::DefaultRaycastLayers,
                                 Physics::QueryTriggerInteraction::Ignore, leg->GetTransform());
    EXPECT_EQ(Names({hits.data(), size_t(n)}), (std::vector<std::string>{"other", "floor"}));
    std::array<Collider*, 8> found;
    n = Physics::OverlapSphereNonAlloc({0, 0.5f, 0}, 0.35f, found, Physics::AllLayers,
                                       Physics::QueryTriggerInteraction::UseGlobal, self);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(found[0]->GetGameObject()->Name(), "other");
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
