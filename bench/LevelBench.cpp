// Cost of one physics step of a running level: the player (the tuned humanoid with a Player), eight
// standard enemies (Enemies/Enemy) on the default field, the camera of generation 24, and the
// physics. Running steps the level's logic and then the world, as the driver does; Bare steps the
// world alone with the same bodies in the same state (the logic is run between timed steps so
// the bodies move as in the level). Every 10 s of play the level is built anew (not timed), so
// the figures stay those of a level in progress rather than of bodies lying about.
#include "bench/RunningLevel.h"

namespace {

using bench::RunningLevel;

// Eight standard enemies.
const std::vector<std::string> kEight(8, "");

void BM_RunningLevelStep(benchmark::State& state) {
    RunningLevel r(kEight);
    for (auto _ : state) {
        r.RebuildIfDue(state);
        r.Logic();
        r.Simulate();
    }
}

void BM_BarePhysicsStep(benchmark::State& state) {
    RunningLevel r(kEight);
    for (auto _ : state) {
        r.RebuildIfDue(state);
        state.PauseTiming();
        r.Logic();
        state.ResumeTiming();
        r.Simulate();
    }
}

}  // namespace

BENCHMARK(BM_RunningLevelStep)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_BarePhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK_MAIN();
