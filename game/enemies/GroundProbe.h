#pragma once
// The ground probes of the enemies that move on their own: rays straight down that look for a
// walkable surface (a Ground on the hit collider's object or an ancestor). The caller owns the
// hit buffer, so a probe allocates nothing.
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

#include <span>

namespace game {

class Ground;

/// Ray probes for ground, written into a caller-owned hit buffer.
class GroundProbe {
public:
    /// Hit slots every enemy kind with probes holds.
    static constexpr int CacheSize = 1024;

    GroundProbe() = delete;

    /// Whether a ray straight down from pos (unlimited length, default layers) meets ground.
    static bool CheckGround1(const engine::Vec3& pos, std::span<engine::RaycastHit> cache);
    /// CheckGround1 at pos and at the eight points on the ring of radius around it (0, 45, ...
    /// 315 degrees), stopping at the first failure.
    static bool CheckGround(const engine::Vec3& pos, float radius, std::span<engine::RaycastHit> cache);
    /// The first ground, in hit order, under pos; null when none.
    static Ground* GetGround(const engine::Vec3& pos, std::span<engine::RaycastHit> cache);
    /// A uniformly random point within radius of the ground's origin, at height y (the ground's
    /// own origin is taken at the caller's height, so the point stays level with it).
    static engine::Vec3 RandomPointAround(const Ground& ground, float y, float radius);
};

}  // namespace game
