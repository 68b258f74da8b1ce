#pragma once
// One cloud of a drifting cloud layer: a shape whose size is drawn per axis, and its drift.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// A cloud moved by its layer.
class Cloud final : public engine::Component {
    ZB_COMPONENT(Cloud)
public:
    /// Smallest local scale per axis.
    engine::Vec3 sizeMin{1, 1, 1};
    /// Largest local scale per axis.
    engine::Vec3 sizeMax{1, 1, 1};

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    /// Draws the local scale uniformly between sizeMin and sizeMax, each axis on its own.
    void UpdateShape();

    /// Drift, metres per second.
    const engine::Vec3& Velocity() const { return velocity; }
    void SetVelocity(const engine::Vec3& v) { velocity = v; }

private:
    engine::Vec3 velocity{0, 0, 0};
};

}  // namespace game
