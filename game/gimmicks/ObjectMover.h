#pragma once
// A level object that moves its own object each rendered frame along a direction at a speed,
// optionally back and forth over a distance. Characters standing on it read the velocity of its
// latest move to be carried along.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace game {

/// Moves its object along moveDirection at speed (back and forth over moveDistance with loop).
class ObjectMover final : public engine::Component {
    ZB_COMPONENT(ObjectMover)
public:
    /// Direction of travel, world space (normalised when used).
    engine::Vec3 moveDirection{0, 0, 1};
    /// Metres per second.
    float speed = 1;
    /// Go back and forth over moveDistance instead of on for ever.
    bool loop = false;
    /// Length of one leg of a back-and-forth travel, metres.
    float moveDistance = 1;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void Update() override;

    /// Move by deltaTime seconds of travel (Update does this with the frame time).
    void Move(float deltaTime);
    /// The velocity of the latest move (zero before the first, or after a move of no time).
    const engine::Vec3& LastMoveVelocity() const { return lastMoveVelocity; }

private:
    engine::Vec3 lastMoveVelocity{0, 0, 0};
    float travelled = 0;  // along the current leg
    bool goingBack = false;
};

}  // namespace game
