#pragma once
// The world's broadphase: Bullet's tree broadphase, which also keeps its leaves' boxes in a grid
// of cells across x and z, so that a short cast finds the leaves it meets from the cells it
// crosses instead of walking the trees from their roots (whose cost grows with the world).
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class Broadphase final : public btDbvtBroadphase {
public:
    /// The cells a leaf covers; x0 > x1: none (a leaf too wide for cells).
    struct Cells {
        std::int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Cells&) const = default;
    };
    /// A leaf as the trees hold it: its box (the tree's, which may be larger than the object's
    /// own), the entry's object, the entry, and its cells. One cache line: a query reads it whole.
    struct alignas(64) Leaf {
        btDbvtVolume volume;
        void* client;
        const btBroadphaseProxy* proxy;
        Cells cells;
    };
    static_assert(sizeof(Leaf) == 64);

    /// Calls visit(const Leaf&) once for every leaf whose box meets lo..hi, and returns true; or
    /// returns false, having called nothing, when the box is too wide across (x and z) for the
    /// grid, and the trees should be walked instead.
    template <class Visit>
    bool ForEachLeafMeeting(const btVector3& lo, const btVector3& hi, Visit&& visit) const;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    /// Whether a leaf's box meets lo..hi: the test of the grid and of a walk of the trees.
    static bool Meets(const btDbvtVolume& v, const btVector3& lo, const btVector3& hi) {
        const btVector3& a = v.Mins();
        const btVector3& b = v.Maxs();
        return !((a.x() > hi.x()) | (a.y() > hi.y()) | (a.z() > hi.z()) | (b.x() < lo.x()) | (b.y() < lo.y()) |
                 (b.z() < lo.z()));
    }

private:
    static constexpr float kCell = 1.0f;  // a cell's side in x and z: about a character's width
    static constexpr int kMaxCellsAcross = 4;  // a leaf or query wider than that is not binned
    static constexpr std::uint32_t kNoSlot = ~0u;

    // The cells a box covers; false when it is too wide for them.
    static bool CellRange(const btDbvtVolume& v, Cells& c) {
        const btVector3& a = v.Mins();
        const btVector3& b = v.Maxs();
        constexpr btScalar kFar = btScalar(1e9);
        // Also false for NaN, and for a box turned inside out: the trees' walk decides those.
        if (!(a.x() > -kFar && a.z() > -kFar && b.x() < kFar && b.z() < kFar && a.x() <= b.x() && a.z() <= b.z()))
            return false;
        c.x0 = Floor(a.x() / btScalar(kCell));
        c.z0 = Floor(a.z() / btScalar(kCell));
        c.x1 = Floor(b.x() / btScalar(kCell));
        c.z1 = Floor(b.z() / btScalar(kCell));
        return c.x1 - c.x0 < kMaxCellsAcross && c.z1 - c.z0 < kMaxCellsAcross;
    }
    static std::int32_t Floor(btScalar v) {  // |v| < 2^31, without the library call std::floor may be
        const auto i = static_cast<std::int32_t>(v);
        return i - (btScalar(i) > v);
    }
    std::uint32_t Bucket(std::int32_t x, std::int32_t z) const {
        std::uint64_t h = std::uint64_t(std::int64_t(x)) * 0x9E3779B97F4A7C15ull ^
                          std::uint64_t(std::int64_t(z)) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        return std::uint32_t(h) & std::uint32_t(buckets_.size() - 1);
    }

    // Where a leaf's box now is: its copy here, and its cells (or the wide list) when they changed.
    void Refresh(const btDbvtProxy* proxy);
    void Enter(std::uint32_t slot, const Cells& c);
    void Leave(std::uint32_t slot, const Cells& c);
    void Rename(std::uint32_t from, std::uint32_t to, const Cells& c);
    void Grow();

    // Every entry's leaf, in slots that stay dense as entries come and go.
    std::vector<Leaf> leaves_;
    std::vector<std::uint32_t> slotOfId_;  // by the entry's unique id, which Bullet never reuses
    std::vector<std::uint32_t> wide_;  // leaves too wide for cells: every query tests them
    // Slots by cell, cells hashed into buckets (as many as leaves, at least 64, a power of two).
    std::vector<std::vector<std::uint32_t>> buckets_ = std::vector<std::vector<std::uint32_t>>(64);
    std::vector<const btDbvtProxy*> settling_;  // calculateOverlappingPairs' scratch
};

template <class Visit>
bool Broadphase::ForEachLeafMeeting(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
    Cells c;
    if (!CellRange(btDbvtVolume::FromMM(lo, hi), c)) return false;
    for (std::uint32_t i : wide_)
        if (Meets(leaves_[i].volume, lo, hi)) visit(leaves_[i]);
    for (std::int32_t x = c.x0; x <= c.x1; ++x)
        for (std::int32_t z = c.z0; z <= c.z1; ++z)
            for (std::uint32_t i : buckets_[Bucket(x, z)]) {
                const Leaf& leaf = leaves_[i];
                // A leaf in several of the cells is taken in the first of them, and one that is
                // in this bucket for another cell is not in the box (cells cover their boxes).
                if (x != std::max(leaf.cells.x0, c.x0) || z != std::max(leaf.cells.z0, c.z0)) continue;
                if (Meets(leaf.volume, lo, hi)) visit(leaf);
            }
    return true;
}

}  // namespace engine::physics_detail
