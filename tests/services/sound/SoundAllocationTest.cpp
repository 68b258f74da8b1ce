// Effects are played every frame in a fight: once a clip is cached, playing and updating must not
// touch the heap. Counts every allocation of this test binary while a flag is up.
#include "services/sound/SoundManager.h"

#include "FakeAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(SoundAllocation, CachedEffectsPlayWithoutAllocating) {
    auto b = std::make_unique<sound_test::FakeBackend>();
    b->lengths["hit"] = b->lengths["step"] = 0.2f;
    b->lengths["music"] = 10.0f;
    engine::AudioBackend::Set(std::move(b));
    {
        Quarn::Vimmo::SoundManager sm;
        sm.ManualStart();
        const std::string hit = "hit", step = "step";
        sm.PlaySe(hit);
        sm.PlaySe(step);
        sm.PlayBgm("music");
        sm.ManualUpdate(0.016f);

        allocations = 0;  // from zero on every run (--gtest_repeat runs the test again)
        counting = true;
        for (int i = 0; i < 100; ++i) {
            sm.PlaySe(i % 2 ? hit : step, -3, false, true, 1.1f);
            sm.StopSe(hit, 0.1f);
            sm.ManualUpdate(0.016f);
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0);

        allocations = 0;
        counting = true;  // the first request of a clip does allocate: the counter sees it
        sm.PlaySe("fresh");
        counting = false;
        EXPECT_GT(allocations.load(), 0);
    }
    engine::AudioBackend::Set(nullptr);
}

}  // namespace
