// A collider whose shape cannot be built (a box without volume, a flat hull, a triangle mesh under
// a body) is left out of its body's shape but stays the body's: destroying the body, the collider
// or both, in either order, must not touch freed memory (run under valgrind or ASan to see it).
#include "PhysicsFixture.h"

#include "engine/core/MeshPrimitives.h"
#include "engine/core/Reflection.h"

#include <functional>
#include <memory>

using namespace engine;
using physics_test::PhysicsTest;

namespace {

class LeftOutColliderTest : public PhysicsTest {};

// The tree a template file builds: a prototype scene that runs nothing, components by type name
// with their fields read from the JSON, cloned into the running scene by Instantiate.
GameObject* FromTemplate(Scene& prototypes, const char* text) {
    const Json j = Json::parse(text);
    GameObject* g = GameObject::Create(j.at("name").get<std::string>(), nullptr, &prototypes);
    for (const Json& cj : j.at("components")) {
        Component* c = g->AddComponent(cj.at("type").get<std::string>());
        Json fields = cj;
        fields.erase("type");
        ReadContext ctx;
        ReadRecord(*c, fields, ctx);
    }
    return g;
}

GameObject* FlatHullBody() {
    GameObject* g = GameObject::Create("flat");
    g->GetTransform()->SetPosition({0, 3, 0});
    auto* mc = g->AddComponent<MeshCollider>();
    mc->convex = true;
    mc->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Plane(1, 1, 1)));
    g->AddComponent<Rigidbody>();
    return g;
}

GameObject* ConcaveUnderBody() {
    GameObject* g = GameObject::Create("concave");
    g->GetTransform()->SetPosition({0, 3, 0});
    g->AddComponent<Rigidbody>();
    GameObject* child = GameObject::Create("mesh", g->GetTransform());
    child->AddComponent<MeshCollider>()->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Plane(1, 1, 2)));
    return g;
}

TEST_F(LeftOutColliderTest, DestroyingTheBodyOrTheColliderInEitherOrderIsSafe) {
    Scene prototypes("Prototypes", false);
    GameObject* boxTemplate = FromTemplate(
        prototypes, R"({"name":"R","components":[{"type":"Rigidbody"},{"type":"BoxCollider","size":[0,1,1]}]})");
    const std::function<GameObject*()> builds[] = {
        [&] { return Instantiate(*boxTemplate, Vec3(0, 3, 0), Quat(1, 0, 0, 0)); },
        FlatHullBody,
        ConcaveUnderBody,
    };
    enum class Order { WholeObject, BodyFirst, ColliderFirst };
    for (size_t b = 0; b < std::size(builds); ++b)
        for (Order order : {Order::WholeObject, Order::BodyFirst, Order::ColliderFirst}) {
            SCOPED_TRACE(::testing::Message() << "build " << b << ", order " << int(order));
            LogCapture log;
            Ground();
            GameObject* g = builds[b]();
            ASSERT_NE(g, nullptr);
            Step(3);
            EXPECT_GE(log.Count(LogLevel::Error), 1);  // the left-out collider is reported
            auto* rb = g->GetComponent<Rigidbody>();
            auto* collider = g->GetComponentInChildren<Collider>();
            ASSERT_NE(collider, nullptr);
            EXPECT_EQ(collider->AttachedRigidbody(), rb);
            if (order == Order::BodyFirst) DestroyImmediate(rb);
            if (order == Order::ColliderFirst) DestroyImmediate(collider);
            Step();
            DestroyImmediate(g);
            Step();
            DestroyImmediate(GameObject::Find("ground"));
            EXPECT_EQ(World()->BodyCount(), 0);
            EXPECT_EQ(World()->ColliderCount(), 0);
        }
}

// The body stays whole around a left-out collider: it falls and lands on its other shapes, and
// the left-out one is built again once it is mended.
TEST_F(LeftOutColliderTest, MendedColliderJoinsTheBodyAgain) {
    LogCapture log;
    Ground();
    GameObject* g = GameObject::Create("R");
    g->GetTransform()->SetPosition({0, 3, 0});
    auto* box = g->AddComponent<BoxCollider>();
    box->size = {0, 1, 1};
    auto* rb = g->AddComponent<Rigidbody>();
    Step(10);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "size must be positive"));
    box->SetSize({1, 1, 1});
    Step(240);
    EXPECT_NEAR(rb->GetTransform()->Position().y, 0.5f, 0.02f);
    DestroyImmediate(rb);
    Step();
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
}

// A triangle mesh is left out only for riding on a body: once the body goes it stands as a static.
TEST_F(LeftOutColliderTest, TriangleMeshStandsAloneOnceItsBodyGoes) {
    LogCapture log;
    GameObject* g = ConcaveUnderBody();
    Step();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    DestroyImmediate(g->GetComponent<Rigidbody>());
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->GetGameObject()->Name(), "mesh");
    EXPECT_NEAR(hit.distance, 2, 1e-3f);
}

}  // namespace
