#pragma once
// Visible UI elements: solid or sprite images, raw images of textures, and texts.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

#include <memory>
#include <string>

namespace engine {

class Texture2D;
class RenderTexture;
class UiDrawContext;

/// Base of drawn elements: a colour and whether it takes pointer hits.
class Graphic : public Component {
public:
    Vec4 color{1, 1, 1, 1};
    /// Takes part in hit testing.
    bool raycastTarget = true;

    void Reflect(FieldList& f) override;
    /// Append this element's geometry in its local space (pivot at the origin).
    virtual void Draw(UiDrawContext& ctx, const Rect& local, const Vec4& tint) const = 0;
};

/// A sprite or a flat colour in the element's rectangle.
class Image : public Graphic {
    ZB_COMPONENT(Image)
public:
    /// Resource path of the sprite texture; empty draws a flat colour.
    std::string sprite;
    /// Corner rounding in canvas units (flat images only).
    float cornerRadius = 0;

    void Reflect(FieldList& f) override;
    void Draw(UiDrawContext& ctx, const Rect& local, const Vec4& tint) const override;
};

/// A texture shown as it is, typically a render texture (a preview camera's image).
class RawImage : public Graphic {
    ZB_COMPONENT(RawImage)
public:
    /// Part of the texture shown: x, y, width, height in texture fractions.
    Vec4 uvRect{0, 0, 1, 1};

    void Reflect(FieldList& f) override;
    void Draw(UiDrawContext& ctx, const Rect& local, const Vec4& tint) const override;
    void OnCloned(const Component& original) override;

    /// The render texture shown (null: nothing is drawn).
    const std::shared_ptr<RenderTexture>& Texture() const { return texture_; }
    void SetTexture(std::shared_ptr<RenderTexture> t) { texture_ = std::move(t); }

private:
    std::shared_ptr<RenderTexture> texture_;
};

/// A text in the bundled font.
class Text : public Graphic {
    ZB_COMPONENT(Text)
public:
    /// Horizontal placement in the rectangle.
    enum class Alignment { Left = 0, Center = 1, Right = 2 };

    std::string text;
    /// Height of a line in canvas units.
    float fontSize = 48;
    Alignment alignment = Alignment::Center;
    /// Outline colour; alpha 0 draws none.
    Vec4 outlineColor{0, 0, 0, 0};

    Text() { raycastTarget = false; }
    void Reflect(FieldList& f) override;
    void Draw(UiDrawContext& ctx, const Rect& local, const Vec4& tint) const override;
};

}  // namespace engine
