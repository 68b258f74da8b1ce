#pragma once
#include "engine/core/Math.h"
#include "game/ragdoll/PidControllerBase.h"

namespace game {

/// PID controller on 2D vectors.
class PidController2 : public PidControllerBase<engine::Vec2> {
public:
    /// Takes a copy of the gains; the error state starts at zero.
    explicit PidController2(const PidSettings& settings) : PidControllerBase(settings) {}

    /// Control output driving now towards target over a step of deltaTime seconds.
    engine::Vec2 Update(engine::Vec2 now, engine::Vec2 target, float deltaTime) { return Step(target - now, deltaTime); }
};

}  // namespace game
