#pragma once
// Layout of a UI element inside its parent's rectangle: anchors (fractions of the parent),
// pivot (fraction of itself), anchored position and size delta, plus the object's Transform
// rotation about z and scale. Coordinates are canvas units, origin bottom left, y up.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// A 2D affine map: p' = m * p + t.
struct Affine2 {
    /// Linear part, columns are the images of x and y.
    glm::mat2 m{1.0f};
    /// Translation.
    Vec2 t{0, 0};

    Vec2 Apply(const Vec2& p) const { return m * p + t; }
    /// This after other (first other, then this).
    Affine2 operator*(const Affine2& o) const { return {m * o.m, m * o.t + t}; }
    /// The inverse map; the identity when this one is singular.
    Affine2 Inverse() const;
};

/// An axis-aligned rectangle.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

/// Placement of a UI element.
class RectTransform : public Component {
    ZB_COMPONENT(RectTransform)
public:
    /// Lower-left and upper-right anchors as fractions of the parent's rectangle.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of this rectangle that sits at the anchored position (fractions of its size).
    Vec2 pivot{0.5f, 0.5f};
    /// Pivot offset from the anchor reference point.
    Vec2 anchoredPosition{0, 0};
    /// Size added to the distance between the anchors.
    Vec2 sizeDelta{100, 100};

    void Reflect(FieldList& f) override;

    /// The rectangle in this element's own space (pivot at the origin).
    Rect LocalRect(const Rect& parentRect) const;
    /// Local space (pivot at the origin) to the parent's space, for a given parent rectangle
    /// in the parent's own space.
    Affine2 LocalToParent(const Rect& parentRect) const;
};

}  // namespace engine
