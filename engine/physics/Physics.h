#pragma once
// The queries of the active scene's world, for game code that does not hold a world. Gravity, the
// collision matrix and trigger handling belong to each world (PhysicsWorld); so does stepping.
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

#include <limits>
#include <span>

namespace engine {

class Collider;
class Transform;
class PhysicsWorld;

class Physics {
public:
    /// Whether a query reports trigger colliders.
    enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

    /// Every layer but "Ignore Raycast" (2): the default mask of the queries.
    static constexpr unsigned DefaultRaycastLayers = ~(1u << 2);
    static constexpr unsigned AllLayers = 0xFFFFFFFFu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// Make two given colliders never touch, or touch again (kept while both live).
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    /// Whether two given colliders are set never to touch.
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);

    /// The world of the active scene (made when it has none yet), or null without an active scene.
    static PhysicsWorld* ActiveWorld();

    // Every query takes an ignoreRoot: colliders on that object or below it are left out (a
    // character's own parts and triggers, for a cast from inside its body). Null leaves out none.

    /// Every collider along a ray, nearest first, into results; returns the count written (0
    /// without an active scene). maxDistance may be Infinity. The direction need not be
    /// normalised (zero gives no hits).
    static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                               float maxDistance = Infinity, unsigned layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                               const Transform* ignoreRoot = nullptr);
    /// The nearest hit of a ray; false when none.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& outHit,
                        float maxDistance = Infinity, unsigned layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const Transform* ignoreRoot = nullptr);
    /// Every collider a swept sphere touches, nearest first; colliders that overlap the sphere at
    /// its start come first with distance 0.
    static int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                  std::span<RaycastHit> results, float maxDistance = Infinity,
                                  unsigned layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                  const Transform* ignoreRoot = nullptr);
    /// Every collider touching or inside a sphere, in world order; returns the count written.
    static int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                     unsigned layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                     const Transform* ignoreRoot = nullptr);
};

}  // namespace engine
