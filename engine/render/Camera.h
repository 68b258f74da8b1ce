#pragma once
// A camera: perspective or orthographic, a culling mask of layers, an optional sky material and
// an optional target render texture. Cameras render in ascending depth order.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/resources/Material.h"

#include <memory>

namespace engine {

class RenderTexture;

/// A view into the scene.
class Camera : public Component {
    ZB_COMPONENT(Camera)
public:
    /// What the camera clears before drawing.
    enum class ClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    /// Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    /// Near and far clip distances in metres.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Orthographic projection instead of perspective.
    bool orthographic = false;
    /// Half the vertical view size in metres (orthographic).
    float orthographicSize = 5.0f;
    /// Render order among cameras; higher draws later (on top).
    float depth = 0;
    ClearFlags clearFlags = ClearFlags::Skybox;
    /// Clear colour for SolidColor, and the sky's fallback.
    Vec4 backgroundColor{0.45f, 0.70f, 0.95f, 1};
    /// Layers drawn (bit i for layer i).
    unsigned cullingMask = 0xFFFFFFFFu;
    /// Gradient sky: "_Color" is the top, "_HorizonColor" the horizon. Null uses backgroundColor.
    std::shared_ptr<Material> skyMaterial;

    void Reflect(FieldList& f) override;

    /// Render into this texture instead of the screen (null: the screen).
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }
    void OnCloned(const Component& original) override;

    /// Projection for a target of the given aspect (width / height), in OpenGL clip space.
    Mat4 ProjectionMatrix(float aspect) const;
    /// World to view (a right-handed view space looking down -z, as OpenGL wants).
    Mat4 WorldToCameraMatrix() const;
    /// World point to pixels (origin bottom left) on a target of w x h; z is the view distance.
    Vec3 WorldToScreenPoint(const Vec3& world, float w, float h) const;
    /// Ray from a screen point (pixels, origin bottom left) on a w x h target: origin and unit direction.
    void ScreenPointToRay(const Vec2& screen, float w, float h, Vec3& outOrigin, Vec3& outDirection) const;

private:
    std::shared_ptr<RenderTexture> target_;
};

}  // namespace engine
