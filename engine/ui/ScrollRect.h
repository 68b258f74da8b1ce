#pragma once
// A scroll area: dragging moves the content inside the viewport, within its bounds. The
// normalized position is 0 at the left/bottom end and 1 at the right/top end.
#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// Clips drawing and hits of its subtree to its rectangle (a scroll viewport).
class RectMask : public Component {
    ZB_COMPONENT(RectMask)
};

/// A draggable scroll area.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    ZB_COMPONENT(ScrollRect)
public:
    /// The moving child and the visible window (defaults to this object's rectangle).
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;

    void Reflect(FieldList& f) override;

    /// Scroll position in [0, 1] on both axes (0.5 where the content fits).
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(const Vec2& p);
    /// Move the content by a canvas-unit delta, clamped to its bounds.
    void ScrollBy(const Vec2& canvasDelta);
    /// True while a drag runs.
    bool IsDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    /// Content and viewport rectangles in the viewport's space.
    bool Bounds(Rect& outContent, Rect& outView) const;
    bool dragging_ = false;
};

/// Keeps its rectangle on the screen's safe area (anchors follow the safe rectangle).
class SafeArea : public Component {
    ZB_COMPONENT(SafeArea)
public:
    /// Fit the anchors to a safe rectangle within a screen of w x h.
    void Apply(const ScreenRect& safe, float screenW, float screenH);
};

}  // namespace engine
