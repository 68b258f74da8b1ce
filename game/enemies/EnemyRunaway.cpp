/*
 * Makes an enemy sprint away once it has been targeted long enough. UpdateTarget runs the timers
 * and asks FindRunawayTarget for a destination, which compares the end points that
 * ScanFarthestGround finds in 16 directions. A flight under way ignores the targeting until it
 * arrives.
 */
#include "game/enemies/EnemyRunaway.h"

#include "game/enemies/GroundProbe.h"
#include "game/player/Player.h"

#include <cmath>

namespace game {

using engine::Vec3;

EnemyRunaway::EnemyRunaway() : raycastHitCache(GroundProbe::CacheSize) {}

void EnemyRunaway::Reflect(engine::FieldList& f) {
    EnemyNormal::Reflect(f);
    f("moveInterval", moveInterval);
    f("groundMargin", groundMargin);
}

void EnemyRunaway::UpdateTarget(float deltaTime, Player* player) {
    if (targetPosition) {
        const Vec3 d = *targetPosition - Position();
        if (std::sqrt(d.x * d.x + d.z * d.z) < 0.5f) {
            targetPosition.reset();
            moveIntervalCountDown = moveInterval;
        }
        return;
    }
    if (!IsTargeted(player)) {
        targetedCount = 0;
        // Losing the aim also cancels the pause, so the next flight waits only for the targeting
        // threshold. targetedCount is not cleared by a flight, so under steady aim only the pause
        // separates flights.
        moveIntervalCountDown = 0;
        return;
    }
    targetedCount += deltaTime;
    if (!(targetedCount > targetedTimeThreshold)) return;
    moveIntervalCountDown -= deltaTime;
    if (!(moveIntervalCountDown < 0)) return;
    // Without a result the search repeats in the next step.
    const std::optional<Vec3> t = FindRunawayTarget(player);
    if (!t) return;
    targetPosition = *t;
    tackleStartPowerDelayCount = 0;
    moveIntervalCountDown = moveInterval;
    PlaySound(SE::TackleStart);
}

std::optional<Vec3> EnemyRunaway::FindRunawayTarget(Player* player) {
    const ManControl* c = control.Get();
    const Vec3 b = engine::math::HorizontalDirection(c ? c->Forward() : GetTransform()->Forward());
    const Vec3 position = Position();
    const Vec3 toPlayer = player ? player->Position() - position : Vec3{0, 0, 0};
    std::optional<Vec3> choice;
    float best = 0;
    for (int k = 0; k < 16; ++k) {
        // k = 0 points straight behind the body, k = 4 is a quarter turn and k = 8 straight ahead.
        const Vec3 dir = engine::math::AngleAxis(static_cast<float>(k) * 22.5f, engine::math::Up) * -b;
        const std::optional<Vec3> end = ScanFarthestGround(position, dir, 0.5f, 10.0f);
        if (!end) continue;
        // Angle is 0 for a zero vector, so without a player the first point found wins.
        const float angle = engine::math::Angle(*end - position, toPlayer);
        // With the player dead ahead, the point straight behind scores 180 degrees and no later
        // direction can replace it.
        if (!choice || angle > best) {
            choice = end;
            best = angle;
        }
    }
    return choice;
}

std::optional<Vec3> EnemyRunaway::ScanFarthestGround(const Vec3& startPos, const Vec3& dir, float stepDist,
                                                     float maxDist) {
    std::optional<Vec3> last;
    // A step that adds nothing would never reach maxDist.
    if (!(stepDist > 0)) return last;
    // With a margin of 0.5 and steps of 0.5 the probes run from 1.5 to 9.5. The first gap ends the
    // scan, so ground beyond a hole is never chosen.
    for (float a = groundMargin + 2 * stepDist; a < maxDist; a += stepDist) {
        const Vec3 p = startPos + dir * a;
        if (!GroundProbe::CheckGround(p, groundMargin, raycastHitCache)) break;
        last = p;
    }
    return last;
}

}  // namespace game
