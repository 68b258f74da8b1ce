#pragma once
#include "engine/core/Math.h"
#include "game/ragdoll/PidControllerBase.h"

namespace game {

/// PID controller on scalars.
class PidController1 : public PidControllerBase<float> {
public:
    /// Takes a copy of the gains; the error state starts at zero.
    explicit PidController1(const PidSettings& settings) : PidControllerBase(settings) {}

    /// Control output driving now towards target over a step of deltaTime seconds.
    float Update(float now, float target, float deltaTime) { return Step(target - now, deltaTime); }
};

}  // namespace game
