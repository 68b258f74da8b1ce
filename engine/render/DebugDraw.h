#pragma once
// Immediate debug lines in world space (physics shapes, rays). Lines queued during a frame are
// drawn over the scene by the next render and then cleared.
#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct DebugShape;

/// Queue of world-space debug lines.
class DebugDraw {
public:
    /// One coloured segment.
    struct Line {
        Vec3 a, b;
        Vec4 color;
    };
    /// Draw switch; while off every call is ignored.
    static bool Enabled() { return enabled_; }
    static void SetEnabled(bool on) { enabled_ = on; }

    static void DrawLine(const Vec3& a, const Vec3& b, const Vec4& color);
    /// Box of full size at a pose.
    static void WireBox(const Vec3& center, const Quat& rotation, const Vec3& size, const Vec4& color);
    /// Three great circles.
    static void WireSphere(const Vec3& center, float radius, const Vec4& color);
    /// Capsule along the pose's y axis of total height (end caps included).
    static void WireCapsule(const Vec3& center, const Quat& rotation, float radius, float height, const Vec4& color);
    /// One collider shape as the physics world reports it (world pose): boxes, spheres and
    /// capsules as wire shapes, meshes by their edges, hulls by a cross at each point.
    static void WireShape(const DebugShape& shape, const Vec4& color);
    /// The colour debug drawing gives a shape: triggers yellow, static grey-blue, moving
    /// bodies green, sleeping ones dim green.
    static Vec4 ShapeColor(const DebugShape& shape);

    /// The queued lines.
    static const std::vector<Line>& Lines() { return lines_; }
    static void Clear() { lines_.clear(); }

private:
    static inline bool enabled_ = false;
    static inline std::vector<Line> lines_;
};

}  // namespace engine
