#pragma once
// Layout and hit testing of canvases. Layout computes, for every RectTransform of a canvas, its
// rectangle and the map from its own space to canvas space and to the screen; drawing and hit
// testing both read that result.
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {

class Graphic;

/// One laid-out element of a canvas, in draw order (depth first).
struct UiNode {
    RectTransform* rect = nullptr;
    /// Its own rectangle (pivot at the origin).
    Rect local;
    /// Own space to canvas space.
    Affine2 toCanvas;
    /// Product of the canvas groups' alpha above and on it.
    float alpha = 1;
    /// Hits allowed (no group above blocks raycasts).
    bool blocksRaycasts = true;
    /// Interaction allowed by the groups above.
    bool interactable = true;
    /// Index of the nearest masking ancestor node (RectMask), or -1.
    int mask = -1;
};

/// Layout of one canvas for a screen.
class UiLayout {
public:
    /// Lay out canvas for a screen of w x h pixels (camera needed for world-space canvases).
    void Build(Canvas& canvas, float screenW, float screenH);

    const std::vector<UiNode>& Nodes() const { return nodes_; }
    Canvas* GetCanvas() const { return canvas_; }
    /// Canvas point to screen pixels (origin bottom left); false when behind the camera.
    bool CanvasToScreen(const Vec2& p, Vec2& out) const;
    /// Screen pixels to canvas point; false when the screen point does not meet the canvas.
    bool ScreenToCanvas(const Vec2& screen, Vec2& out) const;
    /// Graphics under a screen point, front (last drawn) first, honouring masks and groups.
    void HitTest(const Vec2& screen, std::vector<Graphic*>& out) const;
    /// The node of a rect transform, or null.
    const UiNode* Find(const RectTransform* r) const;
    float ScaleFactor() const { return scale_; }

private:
    void Visit(RectTransform* rt, const Rect& parentLocal, const Affine2& parentToCanvas, float alpha, bool blocks,
               bool interactable, int mask);

    Canvas* canvas_ = nullptr;
    std::vector<UiNode> nodes_;
    float scale_ = 1;
    float screenW_ = 0, screenH_ = 0;
};

/// The event system's module for one canvas's graphics.
class GraphicRaycaster : public BaseRaycaster {
    ZB_COMPONENT(GraphicRaycaster)
public:
    void Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) override;
    Camera* EventCamera() const override;
    int SortOrderPriority() const override;
    int RenderOrderPriority() const override;
    /// The layout to test against (refreshed by the UI each frame, or by Raycast on demand).
    UiLayout& Layout() { return layout_; }

private:
    UiLayout layout_;
    std::vector<Graphic*> hits_;
};

/// Registration of the UI components with the component registry. Idempotent.
void RegisterUiTypes();

}  // namespace engine
