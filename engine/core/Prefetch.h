#pragma once
// Cache prefetch hints. Code that walks many small objects scattered over the heap (a controller
// reading every part of a body) asks for all of them first, so that their cache misses overlap
// instead of coming one after another. A hint never changes a result.
#include <cstddef>

namespace engine {

/// Asks the CPU to start loading the bytes [p, p + bytes) into the cache; null does nothing.
inline void PrefetchRange(const void* p, std::size_t bytes) {
    if (!p) return;
    constexpr std::size_t kLine = 64;
    const char* c = static_cast<const char*>(p);
    for (std::size_t i = 0; i < bytes; i += kLine) __builtin_prefetch(c + i);
    __builtin_prefetch(c + bytes - 1);  // the last line when p is not line-aligned
}

/// PrefetchRange over a whole object.
template <class T>
inline void PrefetchObject(const T* p) {
    PrefetchRange(p, sizeof(T));
}

/// PrefetchRange from member first of an object to the end of its member last: for objects of
/// which a reader needs only these, where loading the whole object would only take up the memory
/// bandwidth that the lines that are needed wait on.
template <class F, class L>
inline void PrefetchSpan(const F& first, const L& last) {
    const char* start = reinterpret_cast<const char*>(&first);
    PrefetchRange(start, static_cast<std::size_t>(reinterpret_cast<const char*>(&last + 1) - start));
}

}  // namespace engine
