#pragma once
#include "engine/core/Math.h"
#include "game/ragdoll/PidControllerBase.h"

namespace game {

/// PID controller on 3D vectors.
class PidController3 : public PidControllerBase<engine::Vec3> {
public:
    /// Takes a copy of the gains; the error state starts at zero.
    explicit PidController3(const PidSettings& settings) : PidControllerBase(settings) {}

    /// Control output driving now towards target over a step of deltaTime seconds.
    engine::Vec3 Update(engine::Vec3 now, engine::Vec3 target, float deltaTime) { return Step(target - now, deltaTime); }
};

}  // namespace game
