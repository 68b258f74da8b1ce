#include "game/gimmicks/ObjectMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace game {

void ObjectMover::Reflect(engine::FieldList& f) {
    f("moveDirection", moveDirection);
    f("speed", speed);
    f("loop", loop);
    f("moveDistance", moveDistance);
}

void ObjectMover::Update() { Move(engine::Time::DeltaTime()); }

void ObjectMover::Move(float deltaTime) {
    lastMoveVelocity = engine::math::Zero;
    const engine::Vec3 dir = engine::math::Normalized(moveDirection);
    if (!(deltaTime > 0) || !std::isfinite(speed) || dir == engine::math::Zero) return;
    float step = speed * deltaTime;
    engine::Vec3 delta{0, 0, 0};
    if (loop && moveDistance > 0) {
        // Walk the step along the legs, turning at each end, so a long frame still ends on the track.
        float left = std::abs(step);
        const float sign = step < 0 ? -1.0f : 1.0f;
        while (left > 0) {
            const float room = moveDistance - travelled;
            const float d = std::min(left, room);
            delta += dir * (d * sign * (goingBack ? -1.0f : 1.0f));
            travelled += d;
            left -= d;
            if (travelled >= moveDistance) {
                travelled = 0;
                goingBack = !goingBack;
            }
        }
    } else {
        delta = dir * step;
    }
    GetTransform()->Translate(delta);
    lastMoveVelocity = delta / deltaTime;
}

}  // namespace game
