#pragma once
// The root of a UI tree. Screen-space overlays draw over everything; screen space with a camera
// places the canvas on the camera's plane at planeDistance; world-space canvases are quads in the
// scene (their RectTransform size in canvas units, scaled by the Transform).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;

/// A UI root with its render mode and sorting.
class Canvas : public Component {
    ZB_COMPONENT(Canvas)
public:
    /// Where the canvas is drawn.
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Canvases draw in ascending order; higher ones are in front and are hit first.
    int sortingOrder = 0;
    /// Camera of ScreenSpaceCamera and WorldSpace canvases (the event camera).
    Ref<Camera> worldCamera;
    /// Distance of a ScreenSpaceCamera canvas from its camera, metres.
    float planeDistance = 10.0f;
    /// Reference resolution of screen canvases: the canvas is scaled so that this size fits
    /// (matchWidthOrHeight 0 matches the width, 1 the height, between blends logarithmically).
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;

    void Reflect(FieldList& f) override;

    /// Canvas units per screen pixel for a screen of w x h (1 for world space).
    float ScaleFactor(float screenW, float screenH) const;
};

}  // namespace engine
