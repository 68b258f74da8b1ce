// The ragdoll step against plain Bullet, in one run: thirteen Players/Player0 ragdolls standing 2 m
// apart on one ground at 120 steps per second, one core.
// - PlainBullet: the same thirteen bodies (shapes, masses, inertia, poses and joint frames read
//   from the ragdolls the engine built) in a Bullet world of their own, joined by cone-twist joints
//   with the same limits, 10 iterations, no engine layer. The anchor the others are divided by.
// - PhysicsOnly, Idle, Sprint: the project's own step, limp, and with the controllers.
// - ControllerOnly/N: the controllers' steps alone at 1, 13, 26 and 52 ragdolls; per_ragdoll
//   should not grow with N.
// Every case first runs 240 steps, then times a fixed 600, so a run and its callgrind count always
// cover the same motion. `bench_RagdollAnchor --pose-hash` prints a hash of the final poses of a
// 1,200-step 13-ragdoll sprint and of the same limp, to check that a change keeps them bit-identical.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/RagdollField.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeapPages.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/RagdollTypes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Motion = game::ManControl::Motion;
constexpr float kStep = 1.0f / 120.0f;
constexpr int kRagdolls = 13;
constexpr float kSpacing = 2.0f;
constexpr int kWarmUpSteps = 240;
constexpr int kTimedSteps = 600;

struct Field : bench::RagdollField {
    explicit Field(int count) : RagdollField("RagdollAnchorBench", count, kSpacing) {}
    void Step(bool controlled, Motion motion) {
        if (controlled) Control(motion);
        Simulate();
    }
    std::uint64_t PoseHash() const {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes of every pose
        for (engine::Rigidbody* rb : bodies) {
            const engine::Vec3 p = rb->GetTransform()->Position();
            const engine::Quat q = rb->GetTransform()->Rotation();
            const float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
            unsigned char bytes[sizeof v];
            std::memcpy(bytes, v, sizeof v);
            for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
        }
        return h;
    }
};

/// The engine's ragdolls rebuilt in a Bullet world of their own: the same shapes (built by the
/// colliders themselves), mass, principal inertia and starting pose of every body, and a cone-twist
/// joint in each character joint's frames with its twist range and swing limits.
class PlainBulletRagdolls {
public:
    explicit PlainBulletRagdolls(Field& field) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.getSolverInfo().m_numIterations = 10;
        ground_.setCollisionShape(&groundShape_);
        ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground_.setFriction(0.6f);
        world_.addCollisionObject(&ground_);
        std::map<const engine::physics_detail::BodyRec*, btRigidBody*> made;
        for (engine::Rigidbody* rb : field.bodies) {
            const engine::physics_detail::BodyRec* rec = rb->Rec();
            const btRigidBody& src = *rec->body;
            btCollisionShape* shape = CloneShape(*rec);
            btRigidBody::btRigidBodyConstructionInfo info(src.getInvMass() > 0 ? 1 / src.getInvMass() : 0, nullptr, shape,
                                                          src.getLocalInertia());
            info.m_startWorldTransform = src.getWorldTransform();
            info.m_friction = 0.8f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(body.get());
            made[rec] = body.get();
            bodies_.push_back(std::move(body));
        }
        for (engine::Rigidbody* rb : field.bodies) {
            engine::CharacterJoint* j = rb->GetGameObject()->GetComponent<engine::CharacterJoint>();
            if (!j || !j->ConnectedBody()) continue;
            engine::Vec3 ownPos, connPos;
            engine::Quat ownRot, connRot;
            j->JointFrames(ownPos, ownRot, connPos, connRot);
            const engine::physics_detail::BodyRec* own = rb->Rec();
            const engine::physics_detail::BodyRec* conn = j->ConnectedBody()->Rec();
            btTransform inB = own->comLocal.inverse() * engine::physics_detail::ToBt(ownPos, ownRot);
            btTransform inA = conn->comLocal.inverse() * engine::physics_detail::ToBt(connPos, connRot);
            // Cone-twist limits are symmetric: centre the twist range by turning the connected
            // frame to its middle.
            const float lo = j->lowTwistLimit.limit, hi = j->highTwistLimit.limit;
            const float deg = engine::math::Deg2Rad;
            inA.setBasis(inA.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), 0.5f * (lo + hi) * deg)));
            auto c = std::make_unique<btConeTwistConstraint>(*made[conn], *made[own], inA, inB);
            // Bullet's first swing span is about the frame's z (swing 2), the second about y.
            c->setLimit(std::fabs(j->swing2Limit.limit) * deg, std::fabs(j->swing1Limit.limit) * deg,
                        0.5f * (hi - lo) * deg);
            world_.addConstraint(c.get(), true);
            joints_.push_back(std::move(c));
        }
    }
    ~PlainBulletRagdolls() {
        for (auto& c : joints_) world_.removeConstraint(c.get());
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        world_.removeCollisionObject(&ground_);
    }
    PlainBulletRagdolls(const PlainBulletRagdolls&) = delete;
    PlainBulletRagdolls& operator=(const PlainBulletRagdolls&) = delete;

    void Simulate() { world_.stepSimulation(kStep, 0, kStep); }

private:
    btCollisionShape* CloneShape(const engine::physics_detail::BodyRec& rec) {
        std::vector<btCollisionShape*> parts;
        for (const engine::physics_detail::ColliderRec* c : rec.children) {
            auto build = std::make_unique<engine::physics_detail::ShapeBuild>();
            c->collider->BuildShape(*build);
            parts.push_back(build->shape.get());
            builds_.push_back(std::move(build));
        }
        const btCollisionShape* src = rec.body->getCollisionShape();
        if (!src->isCompound()) return parts.empty() ? nullptr : parts[0];
        const auto* compound = static_cast<const btCompoundShape*>(src);
        auto out = std::make_unique<btCompoundShape>(false, compound->getNumChildShapes());
        for (int i = 0; i < compound->getNumChildShapes() && i < static_cast<int>(parts.size()); ++i)
            out->addChildShape(compound->getChildTransform(i), parts[static_cast<size_t>(i)]);
        compounds_.push_back(std::move(out));
        return compounds_.back().get();
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape groundShape_{btVector3(2000, 0.5f, 2000)};
    btCollisionObject ground_;
    std::vector<std::unique_ptr<engine::physics_detail::ShapeBuild>> builds_;
    std::vector<std::unique_ptr<btCompoundShape>> compounds_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints_;
};

void Report(benchmark::State& state, int count) {
    state.counters["ragdolls"] = count;
    state.counters["per_ragdoll"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainBullet(benchmark::State& state) {
    Field f(kRagdolls);
    PlainBulletRagdolls plain(f);
    for (int i = 0; i < kWarmUpSteps; ++i) plain.Simulate();
    for (auto _ : state) plain.Simulate();
    Report(state, kRagdolls);
}

void RunEngine(benchmark::State& state, bool controlled, Motion motion) {
    Field f(kRagdolls);
    for (int i = 0; i < kWarmUpSteps; ++i) f.Step(controlled, motion);
    for (auto _ : state) f.Step(controlled, motion);
    Report(state, kRagdolls);
}

void BM_PhysicsOnly(benchmark::State& state) { RunEngine(state, false, Motion::Idle); }
void BM_Idle(benchmark::State& state) { RunEngine(state, true, Motion::Idle); }
void BM_Sprint(benchmark::State& state) { RunEngine(state, true, Motion::Sprint); }

// The controllers' steps alone, on bodies the physics advances between timed runs. Timed by hand:
// pausing the benchmark's own timer costs about a microsecond a step here (it reads the thread's
// CPU clock), which would be most of what one ragdoll's step is measured against.
void BM_ControllerOnly(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    Field f(n);
    for (int i = 0; i < kWarmUpSteps; ++i) f.Step(true, Motion::Sprint);
    double seconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        f.Control(Motion::Sprint);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        seconds += t;
        f.Simulate();
    }
    state.counters["ragdolls"] = n;
    // Seconds, as the other cases' rate gives it; a rate would divide by the CPU time of the whole
    // loop, physics included.
    state.counters["per_ragdoll"] = seconds / (static_cast<double>(state.iterations()) * n);
}

int PrintPoseHashes() {
    for (bool controlled : {true, false}) {
        Field f(kRagdolls);
        for (int i = 0; i < 1200; ++i) f.Step(controlled, Motion::Sprint);
        std::printf("%s: %016llx\n", controlled ? "sprint 13 x 1200" : "limp 13 x 1200",
                    static_cast<unsigned long long>(f.PoseHash()));
    }
    return 0;
}

}  // namespace

BENCHMARK(BM_PlainBullet)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsOnly)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Idle)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprint)->Iterations(kTimedSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerOnly)->Arg(1)->Arg(13)->Arg(26)->Arg(52)->Iterations(kTimedSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    engine::UseLargeHeapPages();  // before the heap fills: see the header
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pose-hash") == 0) return PrintPoseHashes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
