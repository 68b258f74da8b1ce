#pragma once
// A plane as normal and distance: the signed distance of p is dot(normal, p) + distance, and p
// is in front when that is above 0.
#include "engine/core/Math.h"

#include <glm/geometric.hpp>

namespace game {

/// Plane given by a (normally unit) normal and the distance term of its equation.
struct Plane {
    /// Normal; points to the front side.
    engine::Vec3 normal{0, 1, 0};
    /// Distance term: dot(normal, p) + distance is 0 on the plane.
    float distance = 0;

    /// The x-z plane through the origin, facing up.
    Plane() = default;
    /// A plane from its equation terms, taken as given.
    Plane(const engine::Vec3& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    /// The plane through point whose normal is inNormal (normalised here; zero stays zero).
    static Plane FromNormalAndPoint(const engine::Vec3& inNormal, const engine::Vec3& point) {
        engine::Vec3 n = engine::math::Normalized(inNormal);
        return Plane(n, -glm::dot(n, point));
    }

    /// Signed distance of p, in units of the normal's length.
    float GetDistanceToPoint(const engine::Vec3& p) const { return glm::dot(normal, p) + distance; }
    /// True when p lies strictly in front.
    bool GetSide(const engine::Vec3& p) const { return GetDistanceToPoint(p) > 0; }
};

}  // namespace game
