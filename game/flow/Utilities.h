#pragma once
// Small helpers shared by the game: vector and colour component overrides, component lookup,
// child destruction, a seeded shuffle and lazy chunking of sequences.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

template <class R>
class ChunkSequence;

/// Static helpers.
class Utilities {
public:
    /// v with its x replaced.
    static engine::Vec3 OverrideX(engine::Vec3 v, float x) { v.x = x; return v; }
    /// v with its y replaced.
    static engine::Vec3 OverrideY(engine::Vec3 v, float y) { v.y = y; return v; }
    /// v with its z replaced.
    static engine::Vec3 OverrideZ(engine::Vec3 v, float z) { v.z = z; return v; }
    /// The RGBA colour with its opacity replaced.
    static engine::Vec4 OverrideAlpha(engine::Vec4 colour, float a) { colour.a = a; return colour; }

    /// The object's component of type T, added when missing; null for a null object.
    template <class T>
    static T* GetOrAddComponent(engine::GameObject* object) {
        if (!object) return nullptr;
        if (T* c = object->GetComponent<T>()) return c;
        return object->AddComponent<T>();
    }

    /// Destroy every child object (at the end of the frame), from the last child to the first.
    static void DestroyAllChildren(engine::Transform* transform);

    /// Shuffle in place with engine::Random (Fisher–Yates: entry i swaps with one drawn from i to
    /// the last), so a seed gives the same order everywhere.
    template <class List>
    static void Shuffle(List& list) {
        const int n = static_cast<int>(std::size(list));
        for (int i = 0; i < n; ++i) {
            const int j = engine::Random::Range(i, n);
            if (j != i) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    }

    /// A lazily evaluated sequence of consecutive runs of count elements (as vectors), the last
    /// shorter when the elements run out. Elements are pulled only as runs are reached; an empty
    /// input yields nothing. A count below 1 yields nothing and logs an error. An lvalue sequence
    /// is referenced (it must outlive the result), a temporary one is moved in.
    template <class R>
    static ChunkSequence<R> Chunk(R&& sequence, int count) {
        return ChunkSequence<R>(std::forward<R>(sequence), count);
    }

private:
    static void ReportBadChunkCount(int count);
    template <class R>
    friend class ChunkSequence;
};

/// End marker of a ChunkSequence.
struct ChunkEnd {};

/// The result of Utilities::Chunk: iterate it with a range-for.
template <class R>
class ChunkSequence {
    using Source = std::remove_reference_t<R>;
    using SourceIterator = decltype(std::begin(std::declval<Source&>()));
    using SourceEnd = decltype(std::end(std::declval<Source&>()));
    using Element = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<SourceIterator&>())>>;

public:
    /// One run of elements.
    using Run = std::vector<Element>;

    /// Walks the source once, building one run per step.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Run;
        using difference_type = std::ptrdiff_t;
        using pointer = const Run*;
        using reference = const Run&;

        /// The current run.
        const Run& operator*() const { return run_; }
        /// The current run.
        const Run* operator->() const { return &run_; }
        /// Build the next run.
        Iterator& operator++() {
            Fill();
            return *this;
        }
        /// True once the source ran out.
        friend bool operator==(const Iterator& it, ChunkEnd) { return it.run_.empty(); }
        /// True while a run is available.
        friend bool operator!=(const Iterator& it, ChunkEnd e) { return !(it == e); }

    private:
        friend class ChunkSequence;
        Iterator(SourceIterator it, SourceEnd end, int count) : it_(std::move(it)), end_(std::move(end)), count_(count) {
            Fill();
        }
        void Fill() {
            run_.clear();
            if (count_ < 1) return;
            run_.reserve(static_cast<std::size_t>(count_));
            while (static_cast<int>(run_.size()) < count_ && it_ != end_) {
                run_.push_back(*it_);
                ++it_;
            }
        }

        SourceIterator it_;
        SourceEnd end_;
        int count_;
        Run run_;
    };

    /// Start walking the source: the first run is built now.
    Iterator begin() {
        if (count_ < 1) Utilities::ReportBadChunkCount(count_);
        return Iterator(std::begin(source_), std::end(source_), count_);
    }
    /// End marker.
    ChunkEnd end() const { return {}; }

private:
    friend class Utilities;
    ChunkSequence(R&& source, int count) : source_(std::forward<R>(source)), count_(count) {}

    R source_;  // a reference for lvalues, the moved-in sequence for temporaries
    int count_;
};

}  // namespace game
