#pragma once
// A level object that turns its object once per physics step: round and round about an axis (a
// sweeper bar, a turntable), or to and fro about its start rotation (a swinging gate). Give it a
// kinematic body so that what it turns into is swept along.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace game {

/// Spins or swings its object about a local axis.
class Rotator final : public engine::Component {
    ZB_COMPONENT(Rotator)
public:
    /// Axis of the turn, in the object's frame at the start (normalised when used).
    engine::Vec3 axis{0, 1, 0};
    /// Spin rate, degrees per second (negative turns the other way).
    float degreesPerSecond = 90;
    /// Above 0: swing to and fro up to this many degrees either side instead of spinning.
    float swingDegrees = 0;
    /// Time of one whole swing there and back, seconds.
    float swingSeconds = 2;
    /// Turning from the start (the Start and Stop handlers switch it).
    bool rotating = true;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;

    /// Turn by deltaTime seconds (FixedUpdate does this once per physics step).
    void Turn(float deltaTime);
    /// Start turning.
    void StartRotating() { rotating = true; }
    /// Stop where it is.
    void StopRotating() { rotating = false; }
    /// The angle turned from the start rotation, degrees (the swing angle when swinging).
    float Angle() const { return angle; }

private:
    bool hasStart = false;
    engine::Quat startRotation{1, 0, 0, 0};  // local, when it first turned
    float angle = 0;
    float time = 0;
    PhysicsStepGate gate;
};

}  // namespace game
