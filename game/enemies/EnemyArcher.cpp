/*
 * Runs the archer's cycle as a small state machine that UpdateTarget advances once per physics
 * step, before the base asks CalcMotion for the pose. A full round goes FireWait, FireCharge,
 * MoveWait, Move and back to FireWait, and while a target position is set the phases stand still.
 * The phases share one projectile reference, and bulletFired tells whether that projectile is
 * still in the hands or already flying. CalcFireVelocity solves the launch arc, and the ground
 * probes choose where to go next.
 */
#include "game/enemies/EnemyArcher.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/AssetField.h"
#include "game/enemies/EnemyArcherBullet.h"
#include "game/enemies/GroundProbe.h"
#include "game/level/Level.h"
#include "game/player/Player.h"
#include "game/ragdoll/Ground.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;
using Motion = ManControl::Motion;
using Phase = EnemyArcher::MoveIntervalPhase;

EnemyArcher::EnemyArcher() : raycastHitCache(GroundProbe::CacheSize) {}

void EnemyArcher::Reflect(engine::FieldList& f) {
    EnemyNormal::Reflect(f);
    f("moveWaitTime", moveWaitTime);
    f("fireWaitTime", fireWaitTime);
    f("fireChargeTime", fireChargeTime);
    f("fireVelocityMin", fireVelocityMin);
    f("moveRadius", moveRadius);
    f("groundMargin", groundMargin);
    f("leftHand", leftHand);
    f("rightHand", rightHand);
    f("bulletPrefab", bulletPrefab);
}

EnemyArcherBullet* EnemyArcher::ChargingBullet() const { return chargingBullet.Get(); }

void EnemyArcher::ManualStart(Level& inLevel, std::int32_t id, bool inEnableFriendlyAttack,
                              bool inDisableFriendlyAttackMotionFactor, bool enableCut, std::int32_t inCameraVersion,
                              const ChallengerProfile* challengerProfile) {
    // The base start comes first because it sets the level and id; the archer's own cycle then
    // begins with a full wait.
    EnemyNormal::ManualStart(inLevel, id, inEnableFriendlyAttack, inDisableFriendlyAttackMotionFactor, enableCut,
                             inCameraVersion, challengerProfile);
    targetPosition.reset();
    phase = Phase::FireWait;
    chargingBullet.Reset();
    bulletFired = false;
    moveWaitCount = fireWaitCount = fireWaitTimeAdditional = fireChargeCount = 0;
}

void EnemyArcher::UpdateTarget(float deltaTime, Player* player) {
    if (targetPosition) {
        const Vec3 d = *targetPosition - Position();
        // Only the horizontal distance counts, so a height difference can't keep the archer
        // running at a spot it has already reached.
        if (std::sqrt(d.x * d.x + d.z * d.z) < 0.5f) {
            targetPosition.reset();
            moveWaitCount = 0;
            phase = Phase::FireWait;
        }
        return;
    }
    switch (phase) {
        // Reached when the base's OnDamage has dropped the target position in mid-run: the phase
        // still says Move, so the cycle restarts at the wait.
        case Phase::Move: phase = Phase::FireWait; break;
        case Phase::FireWait: OnFireWaitPhase(deltaTime); break;
        case Phase::FireCharge: OnFireChargePhase(deltaTime, player); break;
        case Phase::MoveWait:
            moveWaitCount += deltaTime;
            if (moveWaitCount > moveWaitTime) SetRandomTargetPosition();
            break;
    }
}

void EnemyArcher::OnFireWaitPhase(float deltaTime) {
    fireWaitCount += deltaTime;
    // With fireWaitTime 1.5 and an additional 1, the draw begins after 2.5 seconds. A dead archer
    // keeps counting but never leaves this phase.
    if (IsDead() || !(fireWaitCount > fireWaitTime + fireWaitTimeAdditional)) return;
    fireWaitCount = 0;
    fireWaitTimeAdditional = 0;
    // An archer lacking a hand can't hold a projectile, so it skips the shot and goes on
    // relocating.
    if (leftHand && rightHand) {
        phase = Phase::FireCharge;
        PlaySound(SE::ArcherCharge);
    } else {
        phase = Phase::MoveWait;
    }
}

void EnemyArcher::DropBullet() {
    // A fired projectile stays in the level; only one still in the hands goes with the draw.
    if (EnemyArcherBullet* b = chargingBullet.Get(); b && !bulletFired) engine::Destroy(b->GetGameObject());
    // The reference is forgotten in both cases, so after a drop the next draw creates a new
    // projectile instead of recalling the one in flight.
    chargingBullet.Reset();
    bulletFired = false;
}

void EnemyArcher::OnFireChargePhase(float deltaTime, Player* player) {
    // A hit or death breaks off the draw. The wait count was zeroed when the draw began, so the
    // next attempt comes after fireWaitTime plus one second.
    if (damageMotionCountDown > 0 || IsDead()) {
        DropBullet();
        fireWaitTimeAdditional = 1;
        fireChargeCount = 0;
        phase = Phase::FireWait;
        return;
    }
    const engine::Transform* l = leftHand.Get();
    const engine::Transform* r = rightHand.Get();
    if (!l || !r) {
        DropBullet();
        fireChargeCount = 0;
        phase = Phase::MoveWait;
        return;
    }
    fireChargeCount += deltaTime;
    const Vec3 m = (l->Position() + r->Position()) * 0.5f;
    // Without a drawing time the projectile counts as fully drawn at once, which also avoids a
    // division by zero.
    const float ratio = fireChargeTime > 0 ? fireChargeCount / fireChargeTime : 1.0f;
    const float s = ratio < 0 ? 1.0f : 1.0f - std::min(ratio, 1.0f);
    // The size grows fast at first and then eases out: half drawn gives s = 0.5 and scale 0.75,
    // fully drawn gives 1.
    const float scale = std::clamp(1.0f - s * s, 0.0f, 1.0f);
    EnemyArcherBullet* bullet = chargingBullet.Get();
    if (!bullet && bulletPrefab) {
        Level* lv = level.Get();
        engine::GameObject* go = engine::Instantiate(*bulletPrefab, m, engine::math::Identity,
                                                     lv ? lv->GetTransform() : nullptr);
        bullet = go ? go->GetComponent<EnemyArcherBullet>() : nullptr;
        // An instance without the projectile component is of no use and would stay in the level,
        // so it is removed at once.
        if (!bullet && go) engine::Destroy(go);
        chargingBullet = bullet;
        if (bullet) bullet->ManualStart(this);
    } else if (bullet && bulletFired) {
        // A fired projectile drawn again starts from rest: no gravity, no flight velocity.
        bullet->ManualStart(this);
    }
    // From here the projectile counts as held, so an interrupted draw destroys it.
    bulletFired = false;
    if (!bullet) return;
    bullet->SetProps(m, scale);
    if (!(fireChargeCount > fireChargeTime)) return;
    // Without a player the target is the launch point itself, for which CalcFireVelocity returns
    // zero.
    bullet->Fire(CalcFireVelocity(m, player ? player->Position() : m, fireVelocityMin));
    // The reference is kept after the shot, so the next draw takes the same projectile back if it
    // still exists.
    bulletFired = true;
    PlaySound(SE::ArcherShoot);
    fireChargeCount = 0;
    phase = Phase::MoveWait;
}

void EnemyArcher::SetRandomTargetPosition() {
    const Ground* ground = GroundProbe::GetGround(Position(), raycastHitCache);
    // The wait count stays above its limit here, so the search is repeated on the next step.
    if (!ground) return;
    for (int i = 0; i < 5; ++i) {
        const Vec3 p = GroundProbe::RandomPointAround(*ground, Position().y, moveRadius);
        if (!GroundProbe::CheckGround(p, groundMargin, raycastHitCache)) continue;
        targetPosition = p;
        moveWaitCount = 0;
        // Restarts the base's power ramp, so the run builds up from low power like a charge.
        tackleStartPowerDelayCount = 0;
        PlaySound(SE::TackleStart);
        phase = Phase::Move;
        return;
    }
    // All five spots failed the ground check: the archer stays put and waits two extra seconds
    // before it draws again.
    moveWaitCount = 0;
    fireWaitTimeAdditional = 2;
    phase = Phase::FireWait;
}

Motion EnemyArcher::CalcMotion() {
    // Being limp outranks the phase: a hit during the draw lets go of the firing pose in the same
    // step, before the phase itself is changed.
    if (IsDead() || damageMotionCountDown > 0) return Motion::None;
    if (phase == Phase::FireCharge) return Motion::ArcherFire;
    return targetPosition ? Motion::Sprint : Motion::Idle;
}

Vec3 EnemyArcher::CalcFireVelocity(const Vec3& pos, const Vec3& playerPos, float defaultVelocity) {
    const engine::PhysicsWorld* world = engine::Physics::ActiveWorld();
    const float g = world ? glm::length(world->Gravity()) : 9.81f;
    return CalcFireVelocity(pos, playerPos, defaultVelocity, g);
}

Vec3 EnemyArcher::CalcFireVelocity(const Vec3& pos, const Vec3& playerPos, float defaultVelocity, float g) {
    const float dy = playerPos.y - pos.y;
    const float d = std::hypot(playerPos.x - pos.x, playerPos.z - pos.z);
    const Vec3 h = engine::math::HorizontalDirection(playerPos - pos);
    // Straight above or below there is no arc to choose (the angle's tangent would divide by 0).
    if (d <= engine::math::Epsilon) return Vec3{0, 0, 0};
    if (!(g > 0)) return engine::math::Normalized(playerPos - pos) * defaultVelocity;
    const float v = defaultVelocity;
    const float v2 = v * v;
    // Discriminant of the trajectory equation solved for the angle's tangent; it is positive when
    // speed v reaches the point with room to spare. For v = 10, g = 10, d = 5, dy = 0 it is 10000
    // - 2500 = 7500.
    const float disc = v2 * v2 - g * (2 * dy * v2 + g * d * d);
    float angle, speed;
    if (disc > 0) {
        // The minus sign picks the flatter of the two arcs: (100 - 86.6) / 50 = 0.268 in that
        // example, about 15 degrees.
        angle = std::atan((v2 - std::sqrt(disc)) / (g * d));
        speed = v;
    } else {
        // The square of the least speed that reaches the point. For g = 10, d = 20, dy = 0 it is
        // 200, so the shot leaves at 45 degrees with speed 14.1.
        const float vmin2 = g * (dy + std::sqrt(dy * dy + d * d));
        angle = std::atan(vmin2 / (g * d));
        speed = std::sqrt(vmin2);
    }
    const Vec3 result = h * (std::cos(angle) * speed) + Vec3{0, 1, 0} * (std::sin(angle) * speed);
    return engine::math::IsFinite(result) ? result : Vec3{0, 0, 0};
}

}  // namespace game
