// Cost of one physics step of a running level with eight enemies of mixed kinds (two random
// walkers, two runaways, two archers and two challengers) against eight standard enemies, each
// on the default field with the player (the tuned humanoid with a Player) in the middle and the
// camera of generation 24. A step is the level's logic and then the world, as the driver runs
// it. Every 10 s of play the level is built anew (not timed), so that the figures are those of a
// level in progress: walkers and runaways on their way, archers drawing and shooting. The third
// figure is the runaway's destination search alone.
#include "bench/RunningLevel.h"
#include "game/enemies/EnemyRunaway.h"

namespace {

using CastLevel = bench::RunningLevel;

void Run(benchmark::State& state, std::vector<std::string> kinds) {
    CastLevel r(std::move(kinds));
    for (auto _ : state) {
        r.RebuildIfDue(state);
        r.Step();
    }
}

void BM_EightStandardEnemies(benchmark::State& state) { Run(state, std::vector<std::string>(8, "Enemy")); }

void BM_EightMixedEnemies(benchmark::State& state) {
    Run(state, {"EnemyRandomWalk", "EnemyRunaway", "EnemyArcher", "EnemyChallenger", "EnemyRandomWalk", "EnemyRunaway",
                "EnemyArcher", "EnemyChallenger"});
}

// The runaway's search for its destination on open ground, where every one of its 16 scans runs
// its full 10 m: the dearest single step of the mixed level.
void BM_RunawaySearchOnOpenGround(benchmark::State& state) {
    CastLevel r({"EnemyRunaway"});
    for (int i = 0; i < 10; ++i) r.Step();
    game::EnemyRunaway* e = nullptr;
    r.level->Enemies().ForEach([&](game::Enemy& x) { e = dynamic_cast<game::EnemyRunaway*>(&x); });
    game::Player* p = r.level->GetPlayer();
    for (auto _ : state) benchmark::DoNotOptimize(e->FindRunawayTarget(p));
}

}  // namespace

BENCHMARK(BM_RunawaySearchOnOpenGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightStandardEnemies)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_EightMixedEnemies)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK_MAIN();
