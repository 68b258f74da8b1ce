#pragma once
// Scrolls the texture coordinates of one material of its object's renderer (a conveyor belt, a
// flowing river, a waterfall). The renderer gets its own copy of the material.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>

namespace engine {
class Material;
}

namespace game {

/// Moves a material's texture offset at a steady speed.
class TextureAnimator final : public engine::Component {
    ZB_COMPONENT(TextureAnimator)
public:
    /// Which material of the renderer (by sub-mesh).
    int materialIndex = 0;
    /// Texture repeats across the surface, per axis.
    engine::Vec2 tiling{1, 1};
    /// Offset change per second, in texture widths.
    engine::Vec2 scrollSpeed{0, 0.5f};

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void Update() override;

    /// Advance by deltaTime seconds and set the material's offset (Update does this each frame).
    void Advance(float deltaTime);
    /// The offset now, each part in [0, 1).
    engine::Vec2 Offset() const { return offset; }
    /// The animated copy (null until the first advance, or without a renderer or material).
    engine::Material* AnimatedMaterial() const { return material.get(); }

private:
    bool Bind();
    std::shared_ptr<engine::Material> material;
    bool bound = false;
    engine::Vec2 offset{0, 0};
};

}  // namespace game
