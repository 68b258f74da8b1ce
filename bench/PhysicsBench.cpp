// Step cost of the physics world at 120 steps per second: 16 ten-body ragdolls (capsules and a
// box joined by character joints, 67.6 kg each) on a box ground, spread out and piled in one heap;
// and the ragdoll's ground cast (a 0.1 m sphere cast 2 m down from inside the hips and its tackle
// trigger) against the same cast from open air and a ray.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <array>
#include <memory>
#include <string>

using namespace engine;

namespace {

constexpr int kRagdolls = 16;
constexpr int kBodiesPerRagdoll = 10;
constexpr float kStep = 1.0f / 120.0f;

Rigidbody* Part(GameObject* parent, const std::string& name, Vec3 joint, float radius, float length, float mass) {
    GameObject* g = GameObject::Create(name, parent->GetTransform());
    g->GetTransform()->SetPosition(joint);
    auto* c = g->AddComponent<CapsuleCollider>();
    c->radius = radius;
    c->height = length;
    c->center = {0, -length / 2, 0};
    c->material.friction = 0.8f;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->sleepThreshold = 0;
    rb->maxAngularVelocity = 62.831856f;
    return rb;
}

void Joint(Rigidbody* body, Rigidbody* parent, float lo, float hi, float s1, float s2) {
    auto* j = body->GetGameObject()->AddComponent<CharacterJoint>();
    j->swingAxis = {0, 0, 1};
    j->lowTwistLimit.limit = lo;
    j->highTwistLimit.limit = hi;
    j->swing1Limit.limit = s1;
    j->swing2Limit.limit = s2;
    j->SetConnectedBody(parent);
}

// Proportions and masses of the feasibility study's body: hips 32 kg, forearm 1.6 kg.
void Ragdoll(const std::string& name, Vec3 base) {
    GameObject* hipsObj = GameObject::Create(name);
    hipsObj->GetTransform()->SetPosition(base + Vec3(0, 1.12f, 0));
    auto* box = hipsObj->AddComponent<BoxCollider>();
    box->size = {0.34f, 0.56f, 0.22f};
    box->material.friction = 0.8f;
    auto* hips = hipsObj->AddComponent<Rigidbody>();
    hips->mass = 32;
    hips->sleepThreshold = 0;
    hips->maxAngularVelocity = 62.831856f;
    Rigidbody* head = Part(hipsObj, "Head", base + Vec3(0, 1.40f, 0), 0.12f, 0.28f, 5);
    head->GetGameObject()->GetComponent<CapsuleCollider>()->SetCenter({0, 0.14f, 0});
    Joint(head, hips, -30, 30, 30, 30);
    for (float s : {-1.0f, 1.0f}) {
        Rigidbody* thigh = Part(hipsObj, "Thigh", base + Vec3(0.10f * s, 0.86f, 0), 0.075f, 0.42f, 7.5f);
        Joint(thigh, hips, -110, 40, 40, 25);
        Rigidbody* leg = Part(thigh->GetGameObject(), "Leg", base + Vec3(0.10f * s, 0.44f, 0), 0.06f, 0.44f, 4);
        Joint(leg, thigh, 0, 140, 0, 0);
        Rigidbody* upper = Part(hipsObj, "UpperArm", base + Vec3(0.23f * s, 1.36f, 0), 0.05f, 0.30f, 2.2f);
        Joint(upper, hips, -170, 60, 100, 60);
        Rigidbody* fore = Part(upper->GetGameObject(), "Forearm", base + Vec3(0.23f * s, 1.06f, 0), 0.045f, 0.28f, 1.6f);
        Joint(fore, upper, -145, 0, 0, 0);
    }
}

std::unique_ptr<Scene> MakeScene(bool heap) {
    RegisterPhysicsComponents();
    auto scene = std::make_unique<Scene>("Bench");
    Scene::SetActive(scene.get());
    GameObject* ground = GameObject::Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int i = 0; i < kRagdolls; ++i) {
        // Spread: a 4 x 4 grid 2 m apart. Heap: one column, each doll 0.6 m above the last,
        // turned a little so they tangle.
        Vec3 base = heap ? Vec3(0.05f * float(i % 3), 0.6f * float(i), 0.05f * float(i % 2))
                         : Vec3(2.0f * float(i % 4) - 3, 0, 2.0f * float(i / 4) - 3);
        Ragdoll("Doll" + std::to_string(i), base);
    }
    return scene;
}

void Run(benchmark::State& state, bool heap) {
    Log::SetStderr(true, LogLevel::Error);
    auto scene = MakeScene(heap);
    PhysicsWorld& world = PhysicsWorld::Of(*scene);
    world.Sync();
    for (auto _ : state) world.Simulate(kStep);
    int bodies = world.BodyCount();
    // Time per iteration is the time per step; per_body divides it by the bodies stepped.
    state.counters["bodies"] = bodies;
    state.counters["per_body"] = benchmark::Counter(double(state.iterations()) * bodies,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Scene::SetActive(nullptr);
}

// One standing ragdoll with the tackle trigger of the game's humanoid riding on its hips.
std::unique_ptr<Scene> MakeCastScene() {
    RegisterPhysicsComponents();
    auto scene = std::make_unique<Scene>("CastBench");
    Scene::SetActive(scene.get());
    GameObject* ground = GameObject::Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    Ragdoll("Doll", {0, 0, 0});
    GameObject* trigger = GameObject::Create("TackleTrigger", GameObject::Find("Doll")->GetTransform());
    trigger->GetTransform()->SetLocalPosition({0, -0.22f, 0});
    auto* capsule = trigger->AddComponent<CapsuleCollider>();
    capsule->radius = 0.45f;
    capsule->height = 1.9f;
    capsule->isTrigger = true;
    PhysicsWorld::Of(*scene).Sync();
    return scene;
}

// Casts down from origin with the ragdoll's settings into a 1024-hit buffer; the world stands still.
void Cast(benchmark::State& state, Vec3 origin, float radius) {
    Log::SetStderr(true, LogLevel::Error);
    auto scene = MakeCastScene();
    static std::array<RaycastHit, 1024> hits;
    int n = 0;
    for (auto _ : state) {
        n = Physics::SphereCastNonAlloc(origin, radius, {0, -1, 0}, hits, 2.0f);
        benchmark::DoNotOptimize(n);
    }
    state.counters["hits"] = n;
    Scene::SetActive(nullptr);
}

void BM_GroundCastFromHips(benchmark::State& state) { Cast(state, {0, 1.12f, 0}, 0.1f); }
void BM_GroundCastFromOpenAir(benchmark::State& state) { Cast(state, {5, 1.12f, 0}, 0.1f); }
void BM_GroundRayFromHips(benchmark::State& state) { Cast(state, {0, 1.12f, 0}, 0); }

// 1200 steps: ten seconds of play, the dolls falling over from standing and then lying.
void BM_RagdollsStanding(benchmark::State& state) { Run(state, false); }
void BM_RagdollsHeap(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_RagdollsStanding)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollsHeap)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundCastFromHips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundCastFromOpenAir)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRayFromHips)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
