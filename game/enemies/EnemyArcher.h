#pragma once
// An enemy that does not charge: it waits, draws a projectile between its hands, shoots it on a
// ballistic arc at the player, pauses and relocates to a random spot on its ground, and again.
// Hits, limp time, death and sounds are the standard enemy's.
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"
#include "engine/resources/Template.h"
#include "game/enemies/EnemyNormal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

class EnemyArcherBullet;

/// The archer enemy.
class EnemyArcher : public EnemyNormal {
    ZB_COMPONENT(EnemyArcher)
public:
    /// The four phases of the cycle.
    enum class MoveIntervalPhase : std::int32_t { Move = 0, FireWait = 1, FireCharge = 2, MoveWait = 3 };

    EnemyArcher();

    // --- Authored ----------------------------------------------------------------------------

    /// Pause after a shot before relocating, seconds.
    float moveWaitTime = 0;
    /// Pause before drawing a shot, seconds.
    float fireWaitTime = 0;
    /// Drawing time of a shot, seconds.
    float fireChargeTime = 0;
    /// Launch speed used when it suffices to reach the player.
    float fireVelocityMin = 0;
    /// Radius around the ground's origin for relocation spots.
    float moveRadius = 0;
    /// Radius of the probe ring around a relocation spot.
    float groundMargin = 0;
    /// The hands; the projectile is held and launched at their midpoint.
    engine::Ref<engine::Transform> leftHand, rightHand;
    /// The projectile to create.
    std::shared_ptr<engine::Template> bulletPrefab;

    void Reflect(engine::FieldList& f) override;

    // --- Enemy -------------------------------------------------------------------------------

    void ManualStart(Level& level, std::int32_t id, bool enableFriendlyAttack, bool disableFriendlyAttackMotionFactor,
                     bool enableCut, std::int32_t cameraVersion, const ChallengerProfile* challengerProfile) override;

    /// Ends a relocation on arrival, else runs the phase.
    void UpdateTarget(float deltaTime, Player* player) override;
    /// None while dead or limp, ArcherFire while drawing, Sprint while relocating, else Idle.
    ManControl::Motion CalcMotion() override;

    /// Counts the wait; then draws (both hands) or goes on to relocate.
    void OnFireWaitPhase(float deltaTime);
    /// Draws the projectile and shoots it at the player after fireChargeTime.
    void OnFireChargePhase(float deltaTime, Player* player);
    /// A random spot on the archer's ground, up to five tries.
    void SetRandomTargetPosition();

    /// The launch velocity from pos that reaches playerPos: the flatter arc at defaultVelocity
    /// when that reaches, else the least reaching speed. Zero when the two points are (nearly)
    /// on one vertical; a straight shot at defaultVelocity without gravity.
    static engine::Vec3 CalcFireVelocity(const engine::Vec3& pos, const engine::Vec3& playerPos, float defaultVelocity);
    /// The same with the gravity's magnitude given.
    static engine::Vec3 CalcFireVelocity(const engine::Vec3& pos, const engine::Vec3& playerPos, float defaultVelocity,
                                         float gravity);

    // --- Run-time state, read-only (tests, tools) --------------------------------------------

    /// The phase of the cycle.
    MoveIntervalPhase Phase() const { return phase; }
    /// The projectile held or last fired, or null.
    EnemyArcherBullet* ChargingBullet() const;
    /// Extra wait of the next FireWait.
    float FireWaitTimeAdditional() const { return fireWaitTimeAdditional; }
    /// Seconds drawn so far.
    float FireChargeCount() const { return fireChargeCount; }

private:
    // Destroy the held projectile, if any, and forget it.
    void DropBullet();

    MoveIntervalPhase phase = MoveIntervalPhase::FireWait;
    engine::Ref<EnemyArcherBullet> chargingBullet;
    // Whether the referenced projectile is in flight (launched and not yet drawn again).
    bool bulletFired = false;
    float moveWaitCount = 0;
    float fireWaitCount = 0;
    float fireWaitTimeAdditional = 0;
    float fireChargeCount = 0;
    std::vector<engine::RaycastHit> raycastHitCache;
};

}  // namespace game
