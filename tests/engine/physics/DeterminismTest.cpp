/*
 * Simulates the same pile-up twice in one process and requires the recorded poses to match bit for
 * bit. Each run builds its own scene, steps it 240 times at 1/120 s and appends seven floats per
 * body per step to a flat list, which the test compares and maps back to a step and a body.
 */
#include "PhysicsFixture.h"
#include "RagdollBuilder.h"

#include <cstring>

using namespace engine;

namespace {

// One run in a fresh scene: two ragdolls thrown into a heap of boxes and balls; every pose of
// every body after each step is recorded.
std::vector<float> RecordRun() {
    Scene scene("Run");
    Scene::SetActive(&scene);
    GameObject* floor = GameObject::Create("floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({30, 1, 30});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* g = GameObject::Create("b" + std::to_string(i));
        // Spheres (radius 0.3) alternate with boxes (half height 0.25), so the 0.6 spacing leaves
        // a 0.05 gap between neighbours at the start.
        g->GetTransform()->SetPosition({float(i % 3) * 0.3f, 0.5f + float(i) * 0.6f, float(i % 2) * 0.2f});
        if (i % 2) g->AddComponent<SphereCollider>()->SetRadius(0.3f);
        else g->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        bodies.push_back(g->AddComponent<Rigidbody>());
    }
    for (int d = 0; d < 2; ++d) {
        GameObject* doll = physics_test::BuildRagdoll("doll" + std::to_string(d), {float(d) * 0.4f, 2.0f + float(d), 0});
        doll->GetComponentsInChildren(bodies);
        doll->GetComponent<Rigidbody>()->AddTorque({5, 0, 3}, Rigidbody::ForceMode::VelocityChange);
    }
    std::vector<float> out;
    PhysicsWorld* w = &PhysicsWorld::Of(scene);
    for (int step = 0; step < 240; ++step) {
        w->Simulate(1.0f / 120.0f);
        for (Rigidbody* rb : bodies) {
            Vec3 p = rb->GetTransform()->Position();
            Quat q = rb->GetTransform()->Rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    }
    // The scene is local, so it must stop being the active one before it is destroyed.
    Scene::SetActive(nullptr);
    return out;
}

TEST(PhysicsDeterminism, RepeatedRunGivesIdenticalPoses) {
    RegisterPhysicsComponents();
    std::vector<float> a = RecordRun();
    std::vector<float> b = RecordRun();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than ==: 0 and -0 count as different.
    size_t first = 0;
    while (first < a.size() && std::memcmp(&a[first], &b[first], sizeof(float)) == 0) ++first;
    // With 20 bodies perStep would be 140, so index 435 means step 3, body 2.
    size_t perStep = a.size() / 240;
    EXPECT_EQ(first, a.size()) << "first difference at step " << first / perStep << ", body " << (first % perStep) / 7;
}

}  // namespace
