#pragma once
// Rotation PID: the error is the world-space rotation carrying now onto target, taken in log
// space so that it integrates and differentiates like a vector.
#include "engine/core/Math.h"
#include "game/ragdoll/LogQuaternion.h"
#include "game/ragdoll/PidControllerBase.h"

namespace game {

/// PID controller on rotations; its output is a correction axis scaled by an angle in degrees.
class PidControllerQ : public PidControllerBase<LogQuaternion> {
public:
    /// Takes a copy of the gains; the error state starts at the identity.
    explicit PidControllerQ(const PidSettings& settings) : PidControllerBase(settings) {}

    /// Correction from now towards target: axis times angle (degrees) of the PID output.
    engine::Vec3 Update(const engine::Quat& now, const engine::Quat& target, float deltaTime);
};

}  // namespace game
