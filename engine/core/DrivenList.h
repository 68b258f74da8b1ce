#pragma once
// The list through which an owner calls its driven inhabitants (the player, the enemies, blocks,
// pieces) in a fixed order, once per phase:
//
//     enemies.ForEach([&](Enemy& e) { e.ManualUpdate(dt); });
//
// It holds handles, so a destroyed entry is skipped and later dropped. A walk is safe whatever
// the calls do, with these rules: an entry added during a walk is first called by the next walk;
// an entry removed (or destroyed) during a walk is not called after that; when a call destroys
// the list itself (its owner died), the walk stops there. Absent entries are compacted away,
// keeping order, when the outermost walk ends; the walk itself allocates nothing.
#include "engine/core/Object.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class DrivenList {
public:
    DrivenList() = default;
    ~DrivenList() {
        for (Walk* w = walk_; w; w = w->outer) w->listGone = true;
    }
    DrivenList(const DrivenList&) = delete;
    DrivenList& operator=(const DrivenList&) = delete;

    /// Append an entry; null and entries already in the list are ignored.
    void Add(T* entry) {
        if (!entry || Contains(entry)) return;
        entries_.emplace_back(entry);
    }
    /// Take an entry out; false when it is not in the list.
    bool Remove(const T* entry) {
        if (!entry) return false;
        for (auto& e : entries_)
            if (e.Get() == entry) {
                e.Reset();
                holes_ = true;
                Compact();
                return true;
            }
        return false;
    }
    /// True when the entry is in the list and alive.
    bool Contains(const T* entry) const {
        if (!entry) return false;
        for (auto& e : entries_)
            if (e.Get() == entry) return true;
        return false;
    }
    /// Take every entry out.
    void Clear() {
        for (auto& e : entries_) e.Reset();
        holes_ = true;
        Compact();
    }
    /// Room for n entries, so that adding up to n allocates nothing.
    void Reserve(std::size_t n) { entries_.reserve(n); }

    /// Call f(T&) for every present entry, in the order added.
    template <class F>
    void ForEach(F&& f) {
        WalkScope scope(*this);
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            T* e = entries_[i].Get();
            if (!e) {
                holes_ = true;
                continue;
            }
            f(*e);
            if (scope.walk.listGone) return;
        }
    }

    /// Drop absent entries, keeping order; deferred to the end of a running walk.
    void Compact() {
        if (walk_ || !holes_) return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]) entries_[out++] = entries_[i];
        entries_.resize(out);
        holes_ = false;
    }

    /// Entries present now (alive and not removed).
    int Count() const {
        int n = 0;
        for (auto& e : entries_)
            if (e) ++n;
        return n;
    }
    /// Slots held, absent ones not yet compacted included.
    int SlotCount() const { return static_cast<int>(entries_.size()); }
    /// True while a walk runs.
    bool IsWalking() const { return walk_ != nullptr; }

private:
    // One running walk; walks nest when a call walks the same list again.
    struct Walk {
        Walk* outer = nullptr;
        bool listGone = false;
    };
    struct WalkScope {
        explicit WalkScope(DrivenList& l) : list(l) {
            walk.outer = l.walk_;
            l.walk_ = &walk;
        }
        ~WalkScope() {
            if (walk.listGone) return;  // the list died inside the walk: touch nothing of it
            list.walk_ = walk.outer;
            list.Compact();
        }
        DrivenList& list;
        Walk walk;
    };

    std::vector<Ref<T>> entries_;
    Walk* walk_ = nullptr;
    bool holes_ = false;
};

}  // namespace engine
