// The fixed step of a fight (every controller's ManualFixedUpdate, then the physics step with its
// queries and contact messages) runs hundreds of times a second: once warmed up it must not touch
// the heap. Counts every
// allocation of this test binary, through operator new and through Bullet's allocator, while a
// flag is up.
#include "RagdollFixture.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* Counted(std::size_t n) {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}

void* BulletAlloc(size_t n) { return Counted(n); }
void BulletFree(void* p) { std::free(p); }

// Before any Bullet object exists: what it allocates is freed by the same functions.
const bool bulletCounted = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Motion = game::ManControl::Motion;
using namespace ragdoll_test;

// Eight controlled ragdolls on a ground: four sprint towards points ahead, four stand; after a
// warm-up the sprinters stop and the standing ones set off, so both motions and the change
// between them are stepped while counting.
TEST_F(RagdollTest, ControlledRagdollsStepWithoutAllocating) {
    ASSERT_TRUE(bulletCounted);
    AddGround();
    auto t = engine::Resources::Load<engine::Template>("Characters/TunedHumanoid");
    ASSERT_TRUE(t);
    std::vector<game::ManControl0*> controls;
    for (int i = 0; i < 8; ++i) {
        engine::GameObject* root =
            engine::Instantiate(*t, {3.0f * float(i), 0, 0}, engine::math::Identity, level->GetTransform());
        auto* c = root->GetComponent<game::ManControl0>();
        c->ManualStart(nullptr, true);
        controls.push_back(c);
    }
    auto step = [&](int n, bool firstHalfSprints) {
        for (int s = 0; s < n; ++s) {
            for (size_t i = 0; i < controls.size(); ++i) {
                const bool sprint = (i < 4) == firstHalfSprints;
                const engine::Vec3 p = controls[i]->Position();
                controls[i]->ManualFixedUpdate(dt, sprint ? Motion::Sprint : Motion::Idle, {p.x, 0, p.z + 10}, 1);
            }
            Step();
        }
    };
    // Warm-up: scratch buffers and Bullet's caches reach their size. Each half sprints and stands
    // at least as long as it does while counting, twice, so that the busiest contacts (a longer
    // stride's may come up late) come up before.
    for (int round = 0; round < 2; ++round) {
        step(240, true);
        step(240, false);
    }
    allocations = 0;
    counting = true;
    step(120, true);
    step(240, false);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);

    allocations = 0;
    counting = true;  // the counter sees what does allocate
    engine::GameObject* extra = engine::Instantiate(*t, {30, 0, 0}, engine::math::Identity, level->GetTransform());
    counting = false;
    EXPECT_GT(allocations.load(), 0);
    engine::DestroyImmediate(extra);
}

}  // namespace
