#pragma once
// A ribbon that follows its object: points are dropped as it moves and fade out after `time`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/resources/Material.h"

#include <memory>
#include <vector>

namespace engine {

/// A fading ribbon behind a moving object. Switch `emitting` off to stop adding points.
class TrailRenderer : public Component {
    ZB_COMPONENT(TrailRenderer)
public:
    /// Seconds a point lives.
    float time = 0.4f;
    /// Width at the head and at the tail, metres.
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    /// Minimum distance between points, metres.
    float minVertexDistance = 0.1f;
    /// Adds points while true; existing points still fade.
    bool emitting = true;
    /// Colour comes from "_Color"; alpha fades to the tail.
    std::shared_ptr<Material> material;

    void Reflect(FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void LateUpdate() override;
    void OnEnable() override { Clear(); }

    /// Remove every point.
    void Clear() { points_.clear(); }

    /// One point of the ribbon.
    struct Point {
        Vec3 position;
        float born;
    };
    /// Live points, oldest first.
    const std::vector<Point>& Points() const { return points_; }
    /// Age limit check with the given clock (seconds); LateUpdate uses the scaled game clock.
    void Step(const Vec3& head, float now);

private:
    std::vector<Point> points_;
};

}  // namespace engine
