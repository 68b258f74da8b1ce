/*
 * Checks how a mesh collider turns its mesh into a physics shape. Convex colliders are tested for
 * hull corners, inertia and centre of mass, and for sharing their mesh with a clone; triangle
 * meshes serve as ground for a falling ball and a ray. Meshes that cannot form a shape, or that
 * sit on a rigid body without being convex, must end in a logged error.
 */
#include "PhysicsFixture.h"

#include "engine/core/MeshPrimitives.h"

#include <array>
#include <memory>

using namespace engine;
using physics_test::PhysicsTest;

namespace {

class MeshColliderTest : public PhysicsTest {};

TEST_F(MeshColliderTest, ConvexHullOfAMeshKeepsItsCornersAndMass) {
    // A box mesh with extra points inside: the hull is the eight corners.
    Mesh m = MeshPrimitives::Box({2, 1, 4});
    auto pos = m.Positions();
    // Both points lie strictly within the half extents 1, 0.5 and 2, so neither may survive as a
    // hull vertex. The index list is left as it was, so no triangle uses them.
    pos.push_back({0, 0, 0});
    pos.push_back({0.5f, 0.2f, 0.1f});
    m.SetPositions(pos);
    GameObject* g = GameObject::Create("piece");
    g->GetTransform()->SetPosition({0, 5, 0});
    auto* mc = g->AddComponent<MeshCollider>();
    mc->convex = true;
    mc->SetSharedMesh(std::make_shared<Mesh>(m));
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetMass(8);
    Vec3 I = rb->InertiaTensor();  // builds the shape
    ASSERT_EQ(mc->HullVertices().size(), 8u);
    for (const Vec3& v : mc->HullVertices()) {
        EXPECT_NEAR(std::fabs(v.x), 1, 1e-4f);
        EXPECT_NEAR(std::fabs(v.y), 0.5f, 1e-4f);
        EXPECT_NEAR(std::fabs(v.z), 2, 1e-4f);
    }
    // A 2 x 1 x 4 box of 8 kg, whatever order the principal axes come in.
    std::vector<float> got{I.x, I.y, I.z}, want{8 * (1 + 16) / 12.0f, 8 * (4 + 16) / 12.0f, 8 * (4 + 1) / 12.0f};
    // The expected moments are 11.33, 13.33 and 3.33; sorting both lists pairs them up without
    // relying on an axis order.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-3f);
    EXPECT_NEAR(glm::length(rb->CenterOfMass()), 0, 1e-4f);
    // It lands on its broad face at its true size.
    Ground();
    // The drop starts with the centre at y = 5, and a box 1 high lying flat rests with its centre
    // at 0.5.
    Step(360);
    EXPECT_NEAR(g->GetTransform()->Position().y, 0.5f, 0.02f);
}

TEST_F(MeshColliderTest, OffCentreHullHasItsCentroidAsCentreOfMass) {
    // A tetrahedron with corners at the origin and on the axes: centroid at a quarter.
    Mesh m;
    m.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Four faces, each wound counter-clockwise as seen from outside. The centroid is the mean of
    // the corners, (0 + 1 + 0 + 0) / 4 = 0.25 on each axis.
    m.SetIndices(0, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    GameObject* g = GameObject::Create("tet");
    auto* mc = g->AddComponent<MeshCollider>();
    mc->convex = true;
    mc->SetSharedMesh(std::make_shared<Mesh>(m));
    auto* rb = g->AddComponent<Rigidbody>();
    Vec3 c = rb->CenterOfMass();
    EXPECT_NEAR(c.x, 0.25f, 1e-4f);
    EXPECT_NEAR(c.y, 0.25f, 1e-4f);
    EXPECT_NEAR(c.z, 0.25f, 1e-4f);
}

TEST_F(MeshColliderTest, FlatOrMissingMeshIsLeftOutWithAnError) {
    LogCapture log;
    GameObject* g = GameObject::Create("flat");
    auto* mc = g->AddComponent<MeshCollider>();
    mc->convex = true;
    mc->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Plane(1, 1, 2)));
    // Neither object has a rigid body, so both errors come from the meshes themselves and not from
    // the rule about moving triangle meshes.
    GameObject::Create("none")->AddComponent<MeshCollider>();
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "convex hull has no volume"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no mesh"));
}

TEST_F(MeshColliderTest, TriangleMeshGroundHoldsBodiesAndNamesTriangles) {
    GameObject* g = GameObject::Create("bumpy");
    g->AddComponent<MeshCollider>()->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Plane(20, 20, 4)));
    Rigidbody* ball = Ball("ball", {0.3f, 2, 0.2f}, 0.5f);
    Step(240);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.02f);
    // There is room for four hits, yet exactly one is expected: the ray runs well clear of the
    // ball near the origin and meets the flat mesh at y = 0, 5 below its start.
    std::array<RaycastHit, 4> hits;
    int n = Physics::RaycastNonAlloc({3, 5, 3}, {0, -1, 0}, hits);
    ASSERT_EQ(n, 1);
    EXPECT_GE(hits[0].triangleIndex, 0);
    EXPECT_NEAR(hits[0].distance, 5, 1e-3f);
    // Not allowed on a moving body: left out with an error.
    LogCapture log;
    // Convex is left unset here, which is what makes the added rigid body unacceptable.
    GameObject* mover = GameObject::Create("mover");
    mover->AddComponent<MeshCollider>()->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Plane(1, 1, 1)));
    mover->AddComponent<Rigidbody>();
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot move with the rigid body"));
}

TEST_F(MeshColliderTest, CloneSharesTheMesh) {
    GameObject* g = GameObject::Create("piece");
    auto* mc = g->AddComponent<MeshCollider>();
    mc->convex = true;
    mc->SetSharedMesh(std::make_shared<Mesh>(MeshPrimitives::Box({1, 1, 1})));
    g->AddComponent<Rigidbody>();
    GameObject* c = Instantiate(*g);
    // Comparing the pointers proves that the clone refers to the same mesh object, not to an equal
    // copy.
    EXPECT_EQ(c->GetComponent<MeshCollider>()->SharedMesh(), mc->SharedMesh());
    EXPECT_TRUE(c->GetComponent<MeshCollider>()->convex);
    Step();
    EXPECT_EQ(World()->ColliderCount(), 2);
}

}  // namespace
