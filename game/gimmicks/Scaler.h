#pragma once
// A level object that grows and shrinks its object between two scales, smoothly and for ever (a
// breathing pillar, a pulsing bumper) or once on a signal (a bridge that swells into place). Its
// colliders and those below it are rebuilt to the new size as it changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/gimmicks/PhysicsStepGate.h"

#include <vector>

namespace engine {
class Collider;
}

namespace game {

/// Eases its object's local scale between minScale and maxScale.
class Scaler final : public engine::Component {
    ZB_COMPONENT(Scaler)
public:
    /// Local scale at one end of the cycle.
    engine::Vec3 minScale{1, 1, 1};
    /// Local scale at the other end.
    engine::Vec3 maxScale{2, 2, 2};
    /// Time of one whole cycle (min to max and back), seconds.
    float periodSeconds = 3;
    /// Grow and shrink for ever; off: ease towards one end and stay (Grow and Shrink choose it).
    bool pulse = true;
    /// Without pulse: heading for maxScale (else minScale).
    bool growing = false;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;

    /// Advance by deltaTime seconds (FixedUpdate does this once per physics step).
    void Advance(float deltaTime);
    /// Head for maxScale.
    void Grow() { growing = true; }
    /// Head for minScale.
    void Shrink() { growing = false; }
    /// Where between minScale (0) and maxScale (1) it stands.
    float Blend() const { return blend; }

private:
    void Apply();
    float blend = 0;
    float phase = 0;  // of the pulse, 0 to 1
    bool applied = false;
    std::vector<engine::Collider*> colliders;  // kept, so a change allocates nothing
    PhysicsStepGate gate;
};

}  // namespace game
