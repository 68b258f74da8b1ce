/*
 * Alternates between waiting and sprinting to random points on the ground underneath.
 * targetPosition is the switch: UpdateTarget sets and clears it, and CalcLookTargetPos reads it to
 * choose where the body faces. The heading is smoothed ahead of the base step, so an arrival can
 * store a steady direction in lastTargetedForward.
 */
#include "game/enemies/EnemyRandomWalk.h"

#include "game/enemies/GroundProbe.h"
#include "game/player/Player.h"

#include <cmath>

namespace game {

using engine::Vec3;

EnemyRandomWalk::EnemyRandomWalk() : raycastHitCache(GroundProbe::CacheSize) {}

void EnemyRandomWalk::Reflect(engine::FieldList& f) {
    EnemyNormal::Reflect(f);
    f("moveInterval", moveInterval);
    f("moveRadius", moveRadius);
    f("groundMargin", groundMargin);
    f("enableHoldLastTargetedForward", enableHoldLastTargetedForward);
}

void EnemyRandomWalk::ManualStart(Level& inLevel, std::int32_t id, bool inEnableFriendlyAttack,
                                  bool inDisableFriendlyAttackMotionFactor, bool enableCut,
                                  std::int32_t inCameraVersion, const ChallengerProfile* challengerProfile) {
    EnemyNormal::ManualStart(inLevel, id, inEnableFriendlyAttack, inDisableFriendlyAttackMotionFactor, enableCut,
                             inCameraVersion, challengerProfile);
    const ManControl* c = control.Get();
    denoisedBodyForward = engine::math::HorizontalDirection(c ? c->Forward() : GetTransform()->Forward());
    bodyForwardFilter = LowPassFilter3(30, denoisedBodyForward);
}

void EnemyRandomWalk::ManualFixedUpdate(float deltaTime, Player* player) {
    if (const ManControl* c = control.Get())
        denoisedBodyForward = bodyForwardFilter.Update(engine::math::HorizontalDirection(c->Forward()));
    EnemyNormal::ManualFixedUpdate(deltaTime, player);
}

void EnemyRandomWalk::UpdateTarget(float deltaTime, Player* /*player*/) {
    if (targetPosition) {
        const Vec3 d = *targetPosition - Position();
        // Height is left out: an offset of (0.3, 2, 0.3) measures about 0.42 and counts as
        // arrived.
        if (std::sqrt(d.x * d.x + d.z * d.z) < 0.5f) {
            targetPosition.reset();
            moveIntervalCount = 0;
            lastTargetedForward = denoisedBodyForward;
        }
        return;
    }
    moveIntervalCount += deltaTime;
    // The count must exceed the interval: at 2 seconds and steps of 0.5, the fifth step (2.5) is
    // the first to pass.
    if (!(moveIntervalCount > moveInterval)) return;
    const Ground* ground = GroundProbe::GetGround(Position(), raycastHitCache);
    if (!ground) return;
    // The draw centres on the ground's origin, not on the enemy, but keeps the enemy's height so
    // the probe rays start level with him.
    const Vec3 p = GroundProbe::RandomPointAround(*ground, Position().y, moveRadius);
    // A failed probe draws again in the next step.
    if (!GroundProbe::CheckGround(p, groundMargin, raycastHitCache)) return;
    targetPosition = p;
    moveIntervalCount = 0;
    tackleStartPowerDelayCount = 0;
    lastTargetedForward.reset();
    PlaySound(SE::TackleStart);
}

Vec3 EnemyRandomWalk::CalcLookTargetPos(Player* player) {
    if (targetPosition) return *targetPosition;
    if (enableHoldLastTargetedForward && lastTargetedForward) {
        const ManControl* c = control.Get();
        // Measured from the current position on each call, so the facing direction holds even when
        // the body is pushed aside.
        return (c ? c->Position() : Position()) + *lastTargetedForward * 100.0f;
    }
    return EnemyNormal::CalcLookTargetPos(player);
}

}  // namespace game
