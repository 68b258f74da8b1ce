// Cost of the gimmicks' discrete events and of the physics steps that follow them: a breakable
// box shattered into 20 fragments that tumble onto the ground, and a bomb that blasts 10 standing
// ragdolls apart. Each iteration builds the scene, sets the event off and steps 2 s at 120 Hz;
// the counters give the event's own cost and the mean, the 99th percentile and the worst of the
// steps after it, in wall time and in this thread's CPU time (the target is every step under 4 ms).
#include <benchmark/benchmark.h>

#include "bench/RagdollField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/SphereCollider.h"
#include "game/gimmicks/Bomb.h"
#include "game/gimmicks/GimmickTypes.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/gimmicks/KrelbyBreakable.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Motion = game::ManControl::Motion;
constexpr int kSteps = 240;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This thread's own CPU time: on a loaded machine a wall-clock worst step is mostly time spent
// waiting for a core, not work.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct StepTimes {
    double event = 0, total = 0, worst = 0, worstCpu = 0;
    long steps = 0;
    int worstIndex = -1;
    std::vector<double> all;
    template <class F>
    void Step(int index, F&& step) {
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuMs();
        step();
        const double ms = Ms(Clock::now() - t0);
        worstCpu = std::max(worstCpu, ThreadCpuMs() - c0);
        total += ms;
        if (ms > worst) worst = ms, worstIndex = index;
        all.push_back(ms);
        ++steps;
    }
    void Report(benchmark::State& state, long iterations) {
        state.counters["event_ms"] = event / static_cast<double>(iterations);
        state.counters["mean_step_ms"] = total / static_cast<double>(steps);
        state.counters["max_step_ms"] = worst;
        state.counters["max_step_index"] = worstIndex;
        state.counters["max_step_cpu_ms"] = worstCpu;
        std::sort(all.begin(), all.end());
        if (!all.empty()) state.counters["p99_step_ms"] = all[all.size() * 99 / 100];
    }
};

void BM_ShatterTwentyFragments(benchmark::State& state) {
    StepTimes times;
    long iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::RagdollField field("GimmicksBench", 0, 0);
        game::RegisterGimmickTypes();
        game::GimmickUtilities::Initialize();
        engine::GameObject* g = field.scene.CreateGameObject("Crate");
        g->SetActive(false);
        g->GetTransform()->SetPosition({0, 1.5f, 0});
        auto* filter = g->AddComponent<engine::MeshFilter>();
        filter->primitive = "Box";
        filter->size = {1.2f, 1.2f, 1.2f};
        g->AddComponent<engine::MeshRenderer>();
        g->AddComponent<engine::Rigidbody>()->SetMass(20);
        auto* breakable = g->AddComponent<game::KrelbyBreakable>();
        breakable->fragmentCountMin = breakable->fragmentCountMax = 20;
        breakable->explosionForce = 30;
        g->SetActive(true);
        field.Simulate();
        state.ResumeTiming();

        const auto t0 = Clock::now();
        breakable->Break({0.2f, 1.3f, 0.1f});
        times.event += Ms(Clock::now() - t0);
        for (int i = 0; i < kSteps; ++i) times.Step(i, [&] { field.Simulate(); });
        ++iterations;
    }
    times.Report(state, iterations);
}

void BM_BombPushesTenRagdolls(benchmark::State& state) {
    StepTimes times;
    long iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::RagdollField field("GimmicksBench", 10, 0.8f);
        game::RegisterGimmickTypes();
        game::GimmickUtilities::Initialize();
        for (int i = 0; i < 60; ++i) {
            field.Control(Motion::Idle);
            field.Simulate();
        }
        engine::GameObject* g = field.scene.CreateGameObject("Bomb");
        g->GetTransform()->SetPosition({3.6f, 0.35f, 1});
        g->AddComponent<engine::SphereCollider>()->SetRadius(0.35f);
        g->AddComponent<engine::Rigidbody>()->SetMass(3);
        auto* bomb = g->AddComponent<game::Bomb>();
        bomb->explosionRadius = 6;
        state.ResumeTiming();

        const auto t0 = Clock::now();
        bomb->Explode();
        times.event += Ms(Clock::now() - t0);
        // The blast knocks them limp, as a hit does: the step is physics plus the controllers.
        for (int i = 0; i < kSteps; ++i)
            times.Step(i, [&] {
                field.Control(Motion::None);
                field.Simulate();
            });
        ++iterations;
    }
    times.Report(state, iterations);
}

}  // namespace

BENCHMARK(BM_ShatterTwentyFragments)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BombPushesTenRagdolls)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
