/*
 * Mirrors the leaves of Bullet's trees in a dense array and a hashed grid, kept in step by
 * overriding the calls that create, move and destroy proxies. Refresh copies a leaf's box from the
 * tree and bins it again when its cells changed; leaves without a cell range go on the wide list.
 * A leaf's stored cells must match the lists that hold its slot, since Leave and Rename find those
 * lists through them.
 */
#include "engine/physics/Broadphase.h"

namespace engine::physics_detail {

namespace {
// Fills the gap with the last entry, as order in a list has no meaning. A missing slot is normal:
// when two of a leaf's cells share a bucket, the second erase finds nothing.
void EraseOne(std::vector<std::uint32_t>& list, std::uint32_t slot) {
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}
}  // namespace

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    const auto id = std::size_t(p->m_uniqueId);
    if (slotOfId_.size() <= id) slotOfId_.resize(id + 1, kNoSlot);
    const auto slot = std::uint32_t(leaves_.size());
    slotOfId_[id] = slot;
    leaves_.push_back({p->leaf->volume, p->m_clientObject, p, Cells{}});
    Enter(slot, Cells{});  // as a wide leaf, until Refresh finds its cells
    // The 65th leaf turns 64 buckets into 128. The new leaf still has no cells here, so Grow
    // passes over it and Refresh bins it in the new buckets.
    if (leaves_.size() > buckets_.size()) Grow();
    Refresh(p);
    return p;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const auto id = std::size_t(proxy->m_uniqueId);
    const std::uint32_t slot = id < slotOfId_.size() ? slotOfId_[id] : kNoSlot;
    if (slot != kNoSlot) {
        Leave(slot, leaves_[slot].cells);
        const auto last = std::uint32_t(leaves_.size() - 1);
        if (slot != last) {  // the last slot moves into the freed one
            // Uses the last leaf's own cells to find the entries that hold its old number. With
            // slots 0 to 4, destroying slot 1 turns those entries from 4 into 1.
            Rename(last, slot, leaves_[last].cells);
            leaves_[slot] = leaves_[last];
            slotOfId_[std::size_t(leaves_[slot].proxy->m_uniqueId)] = slot;
        }
        leaves_.pop_back();
        slotOfId_[id] = kNoSlot;
    }
    // Comes last because the base class frees the proxy, whose id is read above.
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    Refresh(static_cast<const btDbvtProxy*>(proxy));
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The entries that went unmoved for a while go over to the resting tree now, each with a
    // leaf box as tight as its own.
    settling_.clear();
    // The base call advances to this next stage and empties its list, so the entries have to be
    // collected beforehand. They are refreshed afterwards, once they have their new leaves.
    for (const btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        settling_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (const btDbvtProxy* p : settling_) Refresh(p);
}

void Broadphase::Refresh(const btDbvtProxy* proxy) {
    const std::uint32_t slot = slotOfId_[std::size_t(proxy->m_uniqueId)];
    Leaf& leaf = leaves_[slot];
    leaf.volume = proxy->leaf->volume;
    Cells c;
    // CellRange may have filled in c before finding the box too wide, so it is reset to the empty
    // range that marks a wide leaf.
    if (!CellRange(leaf.volume, c)) c = Cells{};
    // Small moves stop here with only the box updated: going from 0.2..0.8 to 0.3..0.9 stays in
    // cell 0.
    if (c == leaf.cells) return;
    Leave(slot, leaf.cells);
    Enter(slot, c);
    leaf.cells = c;
}

void Broadphase::Enter(std::uint32_t slot, const Cells& c) {
    if (c.x0 > c.x1) {
        wide_.push_back(slot);
        return;
    }
    // Once a bucket: two of the leaf's cells may share one.
    for (std::int32_t x = c.x0; x <= c.x1; ++x)
        for (std::int32_t z = c.z0; z <= c.z1; ++z) {
            std::vector<std::uint32_t>& bucket = buckets_[Bucket(x, z)];
            if (std::find(bucket.begin(), bucket.end(), slot) == bucket.end()) bucket.push_back(slot);
        }
}

void Broadphase::Leave(std::uint32_t slot, const Cells& c) {
    if (c.x0 > c.x1) {
        EraseOne(wide_, slot);
        return;
    }
    for (std::int32_t x = c.x0; x <= c.x1; ++x)
        for (std::int32_t z = c.z0; z <= c.z1; ++z) EraseOne(buckets_[Bucket(x, z)], slot);
}

void Broadphase::Rename(std::uint32_t from, std::uint32_t to, const Cells& c) {
    auto rename = [&](std::vector<std::uint32_t>& list) { std::replace(list.begin(), list.end(), from, to); };
    if (c.x0 > c.x1) {
        rename(wide_);
        return;
    }
    for (std::int32_t x = c.x0; x <= c.x1; ++x)
        for (std::int32_t z = c.z0; z <= c.z1; ++z) rename(buckets_[Bucket(x, z)]);
}

void Broadphase::Grow() {
    // The bucket mask depends on the count, so binned leaves must be entered afresh. Doubling
    // keeps the count a power of two, which the mask needs. The wide list does not depend on it
    // and is kept.
    buckets_.assign(buckets_.size() * 2, {});
    for (std::uint32_t slot = 0; slot < leaves_.size(); ++slot)
        if (leaves_[slot].cells.x0 <= leaves_[slot].cells.x1) Enter(slot, leaves_[slot].cells);
}

}  // namespace engine::physics_detail
