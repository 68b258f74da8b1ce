/*
 * Runs the shared PID step on rotations in log space.
 */
#include "game/ragdoll/PidControllerQ.h"

namespace game {

engine::Vec3 PidControllerQ::Update(const engine::Quat& now, const engine::Quat& target, float deltaTime) {
    // Left-multiplying now by this rotation gives target.
    LogQuaternion e(target * glm::inverse(now));
    LogQuaternion out = Step(e, deltaTime);
    float angle = 0;
    engine::Vec3 axis(0);
    out.ToAngleAxis(angle, axis);
    return axis * angle;
}

}  // namespace game
