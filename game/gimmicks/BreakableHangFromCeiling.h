#pragma once
// A breakable that hangs from a point above it on a rope: a ball joint to the world at the rope's
// top lets it swing when a ragdoll runs into it, and a drawn rope follows it. How it breaks is the
// breakable's own (a KrelbyBreakable with or without hit points, or a Breakable through a gimmick);
// the joint goes with the broken object and the rope with this component.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>

namespace engine {
class CharacterJoint;
class GameObject;
class Material;
}  // namespace engine

namespace game {

/// Hangs its object's rigid body from a rope and draws the rope.
class BreakableHangFromCeiling final : public engine::Component {
    ZB_COMPONENT(BreakableHangFromCeiling)
public:
    /// Length of the rope from the object's origin up to the ceiling point, metres.
    float ropeLength = 2;
    /// Thickness of the drawn rope, metres.
    float ropeWidth = 0.05f;
    /// Look of the rope, or none (the default look).
    std::shared_ptr<engine::Material> ropeMaterial;
    /// Largest swing away from hanging straight down, degrees (at most 170).
    float swingLimit = 120;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Fixes the ceiling point, joins the body to it and makes the rope.
    void Start() override;
    /// Lays the rope from the ceiling point to the object.
    void LateUpdate() override;
    /// Shows the rope again with the object.
    void OnEnable() override;
    /// Hides the rope with the object (a break takes the object out at once).
    void OnDisable() override;
    /// Takes the rope away with the object.
    void OnDestroy() override;

    /// The world point the rope hangs from.
    const engine::Vec3& CeilingPoint() const { return ceilingPoint; }
    /// The joint that holds the body (null before Start or without a body).
    engine::CharacterJoint* Joint() const { return joint.Get(); }
    /// The drawn rope (null before Start).
    engine::GameObject* Rope() const { return rope.Get(); }

private:
    engine::Vec3 ceilingPoint{0, 0, 0};
    engine::Ref<engine::CharacterJoint> joint;
    engine::Ref<engine::GameObject> rope;
};

}  // namespace game
