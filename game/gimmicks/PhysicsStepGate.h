#pragma once
// Self-running gimmicks act from the engine's fixed step, which still runs while the driver holds
// play still (a view covers the level) and does not step the world. Forces added then would pile
// up for the next real step and movers would glide on alone: the gate lets a gimmick act once per
// step the world actually took.
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

/// True once per physics step of the scene's world (and on the first ask).
class PhysicsStepGate {
public:
    /// Whether the world has stepped since the last true answer.
    bool Advance(engine::Scene& scene) {
        const long steps = engine::PhysicsWorld::Of(scene).StepCount();
        if (asked_ && steps == last_) return false;
        asked_ = true;
        last_ = steps;
        return true;
    }

private:
    long last_ = 0;
    bool asked_ = false;
};

}  // namespace game
