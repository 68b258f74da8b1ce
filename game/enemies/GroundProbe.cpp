/*
 * Finds ground by casting rays straight down and searching the hits for a Ground. The wider checks
 * all build on GetGround, and each ray overwrites the caller's buffer.
 */
#include "game/enemies/GroundProbe.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/ragdoll/Ground.h"

#include <cmath>

namespace game {

using engine::Vec3;

Ground* GroundProbe::GetGround(const Vec3& pos, std::span<engine::RaycastHit> cache) {
    const int n = engine::Physics::RaycastNonAlloc(pos, {0, -1, 0}, cache);
    // Hits without a Ground on their object or its ancestors are passed over, so another body
    // under the ray does not hide the floor.
    for (int i = 0; i < n; ++i)
        if (engine::Collider* c = cache[static_cast<size_t>(i)].collider)
            if (Ground* g = c->GetGameObject()->GetComponentInParent<Ground>(true)) return g;
    return nullptr;
}

bool GroundProbe::CheckGround1(const Vec3& pos, std::span<engine::RaycastHit> cache) {
    return GetGround(pos, cache) != nullptr;
}

bool GroundProbe::CheckGround(const Vec3& pos, float radius, std::span<engine::RaycastHit> cache) {
    if (!CheckGround1(pos, cache)) return false;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 45.0f * engine::math::Deg2Rad;
        // For radius 2, k = 2 probes at offset (0, 0, 2).
        if (!CheckGround1(pos + Vec3{std::cos(a) * radius, 0, std::sin(a) * radius}, cache)) return false;
    }
    return true;
}

Vec3 GroundProbe::RandomPointAround(const Ground& ground, float y, float radius) {
    const Vec3 c = ground.GetTransform()->Position();
    const engine::Vec2 u = engine::Random::InsideUnitCircle();
    // The circle's y becomes world z: origin (10, 0, 4), radius 2 and u = (0.5, -0.5) give x = 11,
    // z = 3.
    return {c.x + u.x * radius, y, c.z + u.y * radius};
}

}  // namespace game
