/*
 * Each step that the gate lets through becomes one displacement. Move takes it from
 * MoveAlongWaypoints when there are waypoints and from MoveAlongDirection otherwise, applies it to
 * the transform and derives lastMoveVelocity from it. The two path methods leave the transform
 * alone and keep their progress in members between steps. A one-way path that has ended leaves
 * target outside its range and clears moving, and StartMoving relies on that mark to turn it
 * round.
 */
#include "game/gimmicks/ObjectMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace game {

void ObjectMover::Reflect(engine::FieldList& f) {
    f("moveDirection", moveDirection);
    f("speed", speed);
    f("loop", loop);
    f("moveDistance", moveDistance);
    f("waypoints", waypoints);
    f("waitSeconds", waitSeconds);
    f("moving", moving);
    f("faceTravel", faceTravel);
    f("turnSpeed", turnSpeed);
    f.Handler("StartMoving", &ObjectMover::StartMoving);
    f.Handler("StopMoving", &ObjectMover::StopMoving);
    f.Handler("ToggleMoving", &ObjectMover::ToggleMoving);
}

void ObjectMover::FixedUpdate() {
    engine::Scene* s = GetGameObject()->GetScene();
    if (s && gate.Advance(*s))
        Move(engine::Time::FixedDeltaTime());
    else
        lastMoveVelocity = engine::math::Zero;  // play stands still
}

void ObjectMover::StartMoving() {
    if (!moving && !waypoints.empty() && !loop && hasOrigin) {
        // Stopped at an end of a one-way path: head back the other way.
        const int last = static_cast<int>(waypoints.size());
        // With 3 waypoints a forward run ends at target 4 with step 1: step becomes -1 and target
        // 4 - 2 = 2, the point before the one it stands on. A mover stopped midway has its target
        // in range and simply goes on to it.
        if (target > last || target < 0) {
            step = -step;
            target = std::clamp(target + 2 * step, 0, last);
        }
    }
    moving = true;
}

void ObjectMover::ToggleMoving() {
    if (moving)
        StopMoving();
    else
        StartMoving();
}

void ObjectMover::Move(float deltaTime) {
    lastMoveVelocity = engine::math::Zero;
    // Written as a negation so that a deltaTime that is not a number is turned away too.
    if (!(deltaTime > 0) || !std::isfinite(speed) || !moving) return;
    const engine::Vec3 delta = waypoints.empty() ? MoveAlongDirection(deltaTime) : MoveAlongWaypoints(deltaTime);
    if (delta == engine::math::Zero) return;
    GetTransform()->Translate(delta);
    lastMoveVelocity = delta / deltaTime;
    if (faceTravel) Face(delta, deltaTime);
}

engine::Vec3 ObjectMover::MoveAlongDirection(float deltaTime) {
    const engine::Vec3 dir = engine::math::Normalized(moveDirection);
    if (dir == engine::math::Zero) return engine::math::Zero;
    const float distance = speed * deltaTime;
    if (!loop || !(moveDistance > 0)) return dir * distance;
    // Walk the step along the legs, turning at each end, so a long frame still ends on the track.
    engine::Vec3 delta{0, 0, 0};
    // With moveDistance 1, travelled 0.75 and a step of 0.5, it goes 0.25 to the end, turns and
    // comes 0.25 back: delta is zero and travelled is 0.25 on the return leg. A negative speed
    // only flips the sign, so travelled still counts up.
    float left = std::abs(distance);
    const float sign = distance < 0 ? -1.0f : 1.0f;
    while (left > 0) {
        const float d = std::min(left, moveDistance - travelled);
        delta += dir * (d * sign * (goingBack ? -1.0f : 1.0f));
        travelled += d;
        left -= d;
        if (travelled >= moveDistance) {
            travelled = 0;
            goingBack = !goingBack;
        }
    }
    return delta;
}

// Index 0 is the start and index i is waypoints[i - 1], so index must not exceed waypoints.size().
engine::Vec3 ObjectMover::PointAt(int index) const {
    return index <= 0 ? origin : origin + waypoints[static_cast<size_t>(index - 1)];
}

engine::Vec3 ObjectMover::MoveAlongWaypoints(float deltaTime) {
    const engine::Vec3 start = GetTransform()->Position();
    // The offsets hang from where the object stood at its first waypoint move, so origin is taken
    // once and kept through later stops and starts.
    if (!hasOrigin) {
        origin = start;
        hasOrigin = true;
    }
    const int last = static_cast<int>(waypoints.size());
    const float v = std::abs(speed);
    engine::Vec3 pos = start;
    float time = deltaTime;
    // Each pass reaches a point, waits or ends the step; a circuit of zero length ends it too.
    for (int guard = 0; time > 0 && guard < 4 * (last + 1); ++guard) {
        if (waitLeft > 0) {
            const float w = std::min(waitLeft, time);
            waitLeft -= w;
            time -= w;
            continue;
        }
        if (!(v > 0)) break;
        const engine::Vec3 to = PointAt(target) - pos;
        const float d = glm::length(to);
        // The strict test keeps the division sound: d is above zero whenever this branch is taken.
        // Otherwise the point is reached and the rest of the time is carried on: at speed 2 with
        // 0.5 s left, a point 0.4 away costs 0.2 s and leaves 0.3 s.
        if (v * time < d) {
            pos += to * (v * time / d);
            break;
        }
        pos = PointAt(target);
        time -= d / v;
        waitLeft = std::max(waitSeconds, 0.0f);
        if (loop) {
            // The circuit has last + 1 points, counting the start: with 3 waypoints, 3 is followed
            // by 0.
            target = (target + 1) % (last + 1);
        } else if (target + step > last || target + step < 0) {
            target += step;  // past the end: StartMoving turns it round, at once
            waitLeft = 0;
            moving = false;
            break;
        } else {
            target += step;
        }
    }
    return pos - start;
}

void ObjectMover::Face(const engine::Vec3& delta, float deltaTime) {
    const engine::Vec3 h = engine::math::HorizontalDirection(delta);
    if (h == engine::math::Zero) return;
    engine::Transform* t = GetTransform();
    const engine::Quat want = engine::math::LookRotation(h);
    const float angle = engine::math::Angle(t->Rotation(), want);
    // At 180 degrees per second a step of 0.02 s allows 3.6 degrees, so a turn of 90 is slerped by
    // 0.04 of the way.
    const float maxTurn = std::max(turnSpeed, 0.0f) * deltaTime;
    t->SetRotation(angle <= maxTurn || !(angle > 0) ? want : engine::math::Slerp(t->Rotation(), want, maxTurn / angle));
}

}  // namespace game
