#pragma once
// Generated meshes with normals, tangents and one texture channel on every vertex, so that they
// can be drawn, turned into hulls and cut. Each has a single sub-mesh, faces outward and is
// centred on the origin; the closed ones are closed by position (seams repeat positions).
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

namespace engine {

/// Factory of boxes, spheres, capsules and planes.
class MeshPrimitives {
public:
    /// How the capsule's normals are laid out.
    enum class Shading { Smooth = 0, Flat = 1 };

    /// Box of the given full size, four vertices per face, texture 0..1 on each face.
    static Mesh Box(const Vec3& size);
    /// Latitude-longitude sphere; at least 3 longitude and 2 latitude segments. It has
    /// 2 * longitude * (latitude - 1) triangles; u runs around, v from the bottom pole up.
    static Mesh Sphere(float radius, int longitudeSegments, int latitudeSegments);
    /// Capsule along local y of total height `height` whose two ends are rounded over
    /// `roundingHeight` each (clamped to [0, height / 2]; 0 gives flat discs). Around it run
    /// `horizontalDivisions` segments (at least 3); each rounded end has `roundingDivisions` rings
    /// (at least 1). u spans uRange around, v spans vRange from bottom to top along the outline.
    /// Flat shading gives every triangle its own vertices and its face normal.
    static Mesh Capsule(float radius, float height, float roundingHeight, int horizontalDivisions,
                        int roundingDivisions, Vec2 uRange = {0, 1}, Vec2 vRange = {0, 1},
                        Shading shading = Shading::Smooth);
    /// Open plane in x-z facing +y, segments x segments quads (at least 1), texture 0..1.
    static Mesh Plane(float width, float depth, int segments);
};

}  // namespace engine
