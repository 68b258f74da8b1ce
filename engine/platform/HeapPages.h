#pragma once
// Large memory pages for the heap, where the system gives them on request.
#include <cstddef>

namespace engine {

/// Backs the next reserveBytes of the C heap with the system's large pages (2 MB on x86-64
/// Linux, where transparent huge pages are on "always" or "madvise"). A scene's many small
/// objects (bodies and their records, components, poses, the broadphase's tree) are spread over
/// its heap; with 4 KB pages, a step of many characters touches more pages than the TLB holds
/// and every miss pays a page walk (two of them in a virtual machine). Call it first thing in
/// main, before the heap fills. The heap then keeps what it has grown by instead of returning
/// its unused top to the system, and blocks up to 4 MB come from the heap rather than a mapping
/// of their own.
/// Returns whether the heap was set up so. Elsewhere (another C library or system, an allocator
/// that replaces malloc such as the sanitizers', a second call) it changes nothing and returns
/// false.
bool UseLargeHeapPages(std::size_t reserveBytes = std::size_t(256) << 20);

}  // namespace engine
