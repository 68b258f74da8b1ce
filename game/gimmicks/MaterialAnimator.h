#pragma once
// Cycles the colour and the glow of one material of its object's renderer between two values (a
// beacon that pulses, a portal that shimmers, lava that glows). The renderer gets its own copy
// of the material, so other objects that share the asset keep their look.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>

namespace engine {
class Material;
}

namespace game {

/// Eases a material's colour and emission between two values and back, for ever.
class MaterialAnimator final : public engine::Component {
    ZB_COMPONENT(MaterialAnimator)
public:
    /// Which material of the renderer (by sub-mesh).
    int materialIndex = 0;
    /// Animate the main colour.
    bool animateColor = true;
    /// Main colour at one end of the cycle.
    engine::Vec4 colorA{1, 1, 1, 1};
    /// Main colour at the other end.
    engine::Vec4 colorB{1, 0.5f, 0.2f, 1};
    /// Animate the glow (emission colour, added to the lit colour).
    bool animateEmission = false;
    /// Glow at one end of the cycle.
    engine::Vec4 emissionA{0, 0, 0, 1};
    /// Glow at the other end.
    engine::Vec4 emissionB{0.5f, 0.5f, 0.5f, 1};
    /// Time of one cycle A to B and back, seconds.
    float periodSeconds = 2;
    /// Start of the cycle, as a share of the period (so neighbours can pulse in turn).
    float phaseOffset = 0;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void Update() override;

    /// Advance by deltaTime seconds and colour the material (Update does this each frame).
    void Advance(float deltaTime);
    /// Where between A (0) and B (1) the cycle stands.
    float Blend() const { return blend; }
    /// The animated copy (null until the first advance, or without a renderer or material).
    engine::Material* AnimatedMaterial() const { return material.get(); }

private:
    bool Bind();
    std::shared_ptr<engine::Material> material;
    bool bound = false;
    float time = 0;
    float blend = 0;
};

}  // namespace game
