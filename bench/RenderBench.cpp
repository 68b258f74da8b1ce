// Per-draw cost of finding a material's texture: a load by path on every draw (as the draw loop
// did) against the renderer's texture cache, for a loaded, a missing and a broken texture.
// Allocations per draw are counted by the replaced global operator new below.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

// GCC takes the replaced pair for a mismatch once it inlines them into a static initialiser.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* const kPaths[] = {"Tex/Good", "Tex/Missing", "Tex/Broken"};

void SetUpRoot() {
    static bool done = false;
    if (done) return;
    done = true;
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "zorbatek-bench-textures";
    fs::create_directories(root / "Tex");
    std::vector<std::uint8_t> px(64 * 64 * 4, 200);
    engine::Texture2D::WritePng((root / "Tex/Good.png").string(), 64, 64, px);
    std::ofstream((root / "Tex/Broken.png").string(), std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
    // Look-ups walk every root, as the game's overlay and default roots do.
    engine::Resources::SetRoots({root.string(), engine::Resources::DefaultRoot()});
    engine::Log::SetStderr(false);
}

void Report(benchmark::State& state, long allocations) {
    state.counters["allocs/draw"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetLabel(kPaths[state.range(0)]);
}

// Before: every draw asks the resource loader.
void BM_TextureLoadPerDraw(benchmark::State& state) {
    SetUpRoot();
    engine::Material m;
    m.texture = kPaths[state.range(0)];
    engine::Resources::Load<engine::Texture2D>(m.texture);
    long before = gAllocations.load();
    for (auto _ : state) {
        auto t = engine::Resources::Load<engine::Texture2D>(m.texture);
        benchmark::DoNotOptimize(t.get());
    }
    Report(state, gAllocations.load() - before);
}
BENCHMARK(BM_TextureLoadPerDraw)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

// After: the draw asks the renderer's cache, which resolved the material once.
void BM_TextureCachePerDraw(benchmark::State& state) {
    SetUpRoot();
    engine::Material m;
    m.texture = kPaths[state.range(0)];
    engine::TextureCache cache;
    cache.Resolve(m);
    long before = gAllocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(cache.Resolve(m));
    Report(state, gAllocations.load() - before);
}
BENCHMARK(BM_TextureCachePerDraw)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
