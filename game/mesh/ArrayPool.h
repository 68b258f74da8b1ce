#pragma once
// Shared pools of scratch arrays, so that repeated work of similar size (mesh cuts during play)
// stops allocating once the pools have warmed up. Single-threaded, like the game loop.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace game {

/// A per-type pool of vectors whose capacity is kept between uses.
template <class T>
class ArrayPool {
public:
    /// The pool shared by every user of T.
    static ArrayPool& Shared() {
        static ArrayPool pool;
        return pool;
    }

    /// A vector of exactly size elements with unspecified contents; reuses the smallest free
    /// vector that is large enough, and grows one only when none is.
    std::vector<T> Rent(size_t size) {
        size_t best = free_.size();
        for (size_t i = 0; i < free_.size(); ++i) {
            size_t cap = free_[i].capacity();
            if (cap >= size && (best == free_.size() || cap < free_[best].capacity())) best = i;
        }
        if (best == free_.size()) {
            for (size_t i = 0; i < free_.size(); ++i) {
                if (best == free_.size() || free_[i].capacity() > free_[best].capacity()) best = i;
            }
        }
        std::vector<T> v;
        if (best < free_.size()) {
            v = std::move(free_[best]);
            free_[best] = std::move(free_.back());
            free_.pop_back();
        }
        v.resize(size);
        return v;
    }

    /// Takes a vector back for reuse; beyond kMaxFree kept vectors it is freed.
    void Return(std::vector<T>&& v) {
        if (free_.size() >= kMaxFree || v.capacity() == 0) return;
        free_.push_back(std::move(v));
    }

    /// Number of vectors waiting for reuse.
    size_t FreeCount() const { return free_.size(); }

private:
    static constexpr size_t kMaxFree = 32;
    ArrayPool() { free_.reserve(kMaxFree); }
    std::vector<std::vector<T>> free_;
};

/// A rented array that goes back to its pool when it goes out of scope.
template <class T>
class PooledArray {
public:
    /// An empty array that holds nothing from the pool.
    PooledArray() = default;
    /// Rents size elements (unspecified contents).
    explicit PooledArray(size_t size) : data_(ArrayPool<T>::Shared().Rent(size)) {}
    /// Rents size elements, all set to value.
    PooledArray(size_t size, const T& value) : PooledArray(size) { Fill(value); }
    PooledArray(const PooledArray&) = delete;
    PooledArray& operator=(const PooledArray&) = delete;
    PooledArray(PooledArray&& o) noexcept : data_(std::move(o.data_)) { o.data_.clear(); }
    PooledArray& operator=(PooledArray&& o) noexcept {
        if (this != &o) {
            Release();
            data_ = std::move(o.data_);
            o.data_.clear();
        }
        return *this;
    }
    ~PooledArray() { Release(); }

    /// Element access (unchecked, like an array).
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    /// Number of elements rented.
    size_t size() const { return data_.size(); }
    /// Pointer to the first element.
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    /// The elements as a span.
    std::span<T> Span() { return {data_.data(), data_.size()}; }
    std::span<const T> Span() const { return {data_.data(), data_.size()}; }
    /// Sets every element to value.
    void Fill(const T& value) {
        for (auto& x : data_) x = value;
    }
    /// Gives the storage back to the pool now.
    void Release() {
        if (data_.capacity() != 0) ArrayPool<T>::Shared().Return(std::move(data_));
        data_ = std::vector<T>();
    }

private:
    std::vector<T> data_;
};

}  // namespace game
