#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class Collider;

/// One collider shape as the world holds it, for the renderer's debug drawing.
struct DebugShape {
    /// The kind of shape.
    enum class Type { Box = 0, Sphere = 1, Capsule = 2, ConvexHull = 3, TriangleMesh = 4 };

    Type type = Type::Box;
    /// The collider it belongs to.
    Ref<Collider> collider;
    /// World pose of the shape's centre; a capsule runs along the pose's local y.
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    /// Box half size (Box).
    Vec3 halfExtents{0, 0, 0};
    /// Sphere and capsule radius.
    float radius = 0;
    /// Capsule length between the two end centres.
    float cylinderHeight = 0;
    /// Hull points or mesh vertices in the shape's frame (ConvexHull, TriangleMesh).
    std::vector<Vec3> vertices;
    /// Triangle corners, three per triangle (TriangleMesh).
    std::vector<int> indices;
    /// Trigger flag of the collider.
    bool isTrigger = false;
    /// True when the collider has no rigid body.
    bool isStatic = false;
    /// True when the body is asleep.
    bool isSleeping = false;
};

}  // namespace engine
