#include "engine/platform/HeapPages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace engine {

#if defined(__linux__) && defined(__GLIBC__)

bool UseLargeHeapPages(std::size_t reserveBytes) {
    static bool done = false;
    if (done || reserveBytes == 0 || reserveBytes > (std::size_t(1) << 30)) return false;
    done = true;
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    constexpr std::size_t kGrowBlock = std::size_t(8) << 20;
    constexpr int kDefaultTopPad = 128 * 1024;
    constexpr int kMapThreshold = 4 << 20;
    // The heap gives its free top back only beyond twice the reserve, so it keeps the pages set up here.
    if (!mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * reserveBytes))) return false;
    // Grow the heap once, by a block it has to take from the top plus the reserve as padding.
    mallopt(M_TOP_PAD, static_cast<int>(reserveBytes));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kGrowBlock));
    char* const before = static_cast<char*>(sbrk(0));
    void* volatile block = std::malloc(kGrowBlock);  // volatile: a malloc and free pair may be elided
    char* const after = static_cast<char*>(sbrk(0));
    std::free(block);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    if (before == reinterpret_cast<char*>(-1) || after <= before) return false;  // not glibc's heap
    // From the large page that holds the old top, where the next objects go: it lies in the heap
    // unless the heap began above its start, and then only whole pages above count.
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after);
    const std::uintptr_t down = reinterpret_cast<std::uintptr_t>(before) & ~(kLargePage - 1);
    if (madvise(reinterpret_cast<void*>(down), end - down, MADV_HUGEPAGE) == 0) return true;
    const std::uintptr_t start = down + kLargePage;
    if (start >= end) return false;
    return madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0;
}

#else

bool UseLargeHeapPages(std::size_t) { return false; }

#endif

}  // namespace engine
