#pragma once
// An object that shatters when a ragdoll's touch reaches it through its gimmick's hit event
// ("OnHit" is the handler a Gimmick's onHit names); "Break" lets any other event shatter it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/gimmicks/Gimmick.h"

#include <cstdint>
#include <memory>

namespace engine {
class Material;
}

namespace game {

/// Shatters on a gimmick hit, throwing its fragments along the hit's velocity.
class Breakable final : public engine::Component {
    ZB_COMPONENT(Breakable)
public:
    /// Material of the cut faces.
    std::shared_ptr<engine::Material> cutFaceMaterial;
    /// Fewest fragments.
    std::int32_t fragmentCountMin = 5;
    /// Fragment count bound (exclusive).
    std::int32_t fragmentCountMax = 10;

    /// Authored fields and the handlers "OnHit" and "Break".
    void Reflect(engine::FieldList& f) override;
    /// Builds the convex collider that breaking needs when none was authored.
    void Awake() override;

    /// Handler for a gimmick's onHit: breaks with the touch's velocity.
    void OnHit(const Gimmick::GimmickEventArgs& args);
    /// Breaks the object (when it has a rigid body) and adds velocity to every fragment as an
    /// impulse. Only the first call breaks; later ones (more contacts of the same slam) do nothing.
    void Break(const engine::Vec3& velocity);
    /// Breaks without a push (the handler for events that carry no velocity).
    void BreakStill();
    /// True once a break has happened.
    bool IsBroken() const { return broken; }

private:
    bool broken = false;
};

}  // namespace game
