// Cost of the ragdoll controller on top of the physics: N humanoids (Characters/TunedHumanoid)
// standing or running apart on one ground, stepped at 120 Hz. The baseline steps the physics alone with the
// bodies limp; the others add one controller step per ragdoll and step. The difference per
// ragdoll is the controller's share; ControllerOnly times the controller steps by themselves.
#include <benchmark/benchmark.h>

#include "bench/RagdollField.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/RagdollTypes.h"

#include <memory>
#include <vector>

namespace {

using Motion = game::ManControl::Motion;
constexpr float kStep = 1.0f / 120.0f;

struct Field : bench::RagdollField {
    explicit Field(int count) : RagdollField("RagdollBench", count, 3.0f) {}
};

void Report(benchmark::State& state, int count) {
    state.counters["ragdolls"] = count;
    state.counters["per_ragdoll"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field f(n);
    for (auto _ : state) f.Simulate();
    Report(state, n);
}

void BM_PhysicsAndControllerIdle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field f(n);
    for (auto _ : state) {
        f.Control(Motion::Idle);
        f.Simulate();
    }
    Report(state, n);
}

void BM_PhysicsAndControllerSprint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field f(n);
    for (auto _ : state) {
        f.Control(Motion::Sprint);
        f.Simulate();
    }
    Report(state, n);
}

// The controller steps alone, on bodies the physics advances between timed runs.
void BM_ControllerOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field f(n);
    for (auto _ : state) {
        f.Control(Motion::Sprint);
        state.PauseTiming();
        f.Simulate();
        state.ResumeTiming();
    }
    Report(state, n);
}

// The same with the ground found by a ray (cast radius 0): what the step costs without the
// sphere cast's overlap test at its start.
void BM_ControllerOnlyRayGround(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field f(n);
    for (game::ManControl0* c : f.controls) c->settings.groundingRaycastRadius = 0;
    for (auto _ : state) {
        f.Control(Motion::Sprint);
        state.PauseTiming();
        f.Simulate();
        state.ResumeTiming();
    }
    Report(state, n);
}

// The ground cast alone, the one query of a controller step.
void BM_GroundCastOnly(benchmark::State& state) {
    Field f(1);
    for (auto _ : state) f.controls[0]->UpdateGrounding();
    Report(state, 1);
}

}  // namespace

BENCHMARK(BM_GroundCastOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsOnly)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsAndControllerIdle)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsAndControllerSprint)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerOnly)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerOnlyRayGround)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
