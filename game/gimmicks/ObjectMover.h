#pragma once
// A level object that moves its own object once per physics step: along a direction at a speed
// (on for ever, or back and forth over a distance), or along waypoints (round a closed circuit,
// or once to the last point, back again on the next start). Characters standing on it read the
// velocity of its latest move to be carried along; give a carrying mover a kinematic body so it
// pushes what it moves into.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/gimmicks/PhysicsStepGate.h"

#include <vector>

namespace game {

/// Moves its object along moveDirection or its waypoints at speed.
class ObjectMover final : public engine::Component {
    ZB_COMPONENT(ObjectMover)
public:
    /// Direction of travel, world space (normalised when used); used when there are no waypoints.
    engine::Vec3 moveDirection{0, 0, 1};
    /// Metres per second.
    float speed = 1;
    /// Direction: back and forth over moveDistance instead of on for ever. Waypoints: from the last
    /// point back to the start and round again, instead of stopping at the last point.
    bool loop = false;
    /// Length of one leg of a back-and-forth travel, metres.
    float moveDistance = 1;
    /// Points to visit after the start position, as offsets from it in world axes.
    std::vector<engine::Vec3> waypoints;
    /// Pause at each waypoint (and back at the start), seconds.
    float waitSeconds = 0;
    /// Moving from the start (off: waits for StartMoving).
    bool moving = true;
    /// Turn the object about up to face its horizontal travel.
    bool faceTravel = false;
    /// Turn rate of faceTravel, degrees per second.
    float turnSpeed = 180;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;

    /// Move by deltaTime seconds of travel (FixedUpdate does this once per physics step).
    void Move(float deltaTime);
    /// The velocity of the latest move (zero before the first, or after a move of no time).
    const engine::Vec3& LastMoveVelocity() const { return lastMoveVelocity; }
    /// Start or go on moving; a waypoint mover stopped at its last point sets off back.
    void StartMoving();
    /// Stop where it is.
    void StopMoving() { moving = false; }
    /// Start when stopped, stop when moving.
    void ToggleMoving();
    /// Whether it is moving now.
    bool IsMoving() const { return moving; }
    /// The waypoint it heads for (0: the start position).
    int TargetIndex() const { return target; }

private:
    engine::Vec3 MoveAlongDirection(float deltaTime);
    engine::Vec3 MoveAlongWaypoints(float deltaTime);
    engine::Vec3 PointAt(int index) const;
    void Face(const engine::Vec3& delta, float deltaTime);

    engine::Vec3 lastMoveVelocity{0, 0, 0};
    float travelled = 0;  // along the current leg
    bool goingBack = false;
    bool hasOrigin = false;
    engine::Vec3 origin{0, 0, 0};  // start position of the waypoints
    int target = 1;                // waypoint index headed for; 0 is the start
    int step = 1;                  // +1 forwards, -1 back along a one-way path
    float waitLeft = 0;
    PhysicsStepGate gate;
};

}  // namespace game
