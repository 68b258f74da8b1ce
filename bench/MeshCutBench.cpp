// Cost of one plane cut of meshes of the sizes the game slices during play: a limb capsule of
// about a thousand triangles, and a heavy 10,000-triangle sphere, both through the middle.
#include <benchmark/benchmark.h>

#include "engine/core/MeshPrimitives.h"
#include "game/mesh/MeshCutZ.h"

namespace {

void Cut(benchmark::State& state, const engine::Mesh& mesh, const game::Plane& plane) {
    engine::Mesh front, back;
    for (auto _ : state) {
        game::MeshCutZ::Cut(mesh, plane, 1, front, back);
        benchmark::DoNotOptimize(front.VertexCount());
        benchmark::DoNotOptimize(back.VertexCount());
    }
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
}

void BM_CutCapsule(benchmark::State& state) {
    // 24 around and 10 rings per end: 960 triangles.
    static const engine::Mesh capsule = engine::MeshPrimitives::Capsule(0.1f, 0.6f, 0.1f, 24, 10);
    Cut(state, capsule, game::Plane::FromNormalAndPoint(engine::Vec3(0.2f, 1, 0.1f), engine::Vec3(0)));
}

void BM_CutSphere(benchmark::State& state) {
    // 100 x 51 segments: 2 * 100 * 50 = 10,000 triangles.
    static const engine::Mesh sphere = engine::MeshPrimitives::Sphere(1, 100, 51);
    Cut(state, sphere, game::Plane::FromNormalAndPoint(engine::Vec3(0.2f, 1, 0.1f), engine::Vec3(0)));
}

}  // namespace

BENCHMARK(BM_CutCapsule)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
