#pragma once
// An enemy that does not charge: now and then it sprints to a random spot on the ground it
// stands on, whatever the player does. Hits, limp time, death and sounds are the standard enemy's.
#include "engine/physics/RaycastHit.h"
#include "game/enemies/EnemyNormal.h"
#include "game/ragdoll/LowPassFilter3.h"

#include <optional>
#include <vector>

namespace game {

/// The random walker.
class EnemyRandomWalk : public EnemyNormal {
    ZB_COMPONENT(EnemyRandomWalk)
public:
    EnemyRandomWalk();

    // --- Authored ----------------------------------------------------------------------------

    /// Seconds between two moves.
    float moveInterval = 0;
    /// Radius around the ground's origin within which destinations are drawn.
    float moveRadius = 0;
    /// Radius of the probe ring that must all find ground around a destination.
    float groundMargin = 0;
    /// After a move, keep facing the way the body faced on arrival instead of the player.
    bool enableHoldLastTargetedForward = false;

    void Reflect(engine::FieldList& f) override;

    // --- Enemy -------------------------------------------------------------------------------

    void ManualStart(Level& level, std::int32_t id, bool enableFriendlyAttack, bool disableFriendlyAttackMotionFactor,
                     bool enableCut, std::int32_t cameraVersion, const ChallengerProfile* challengerProfile) override;
    void ManualFixedUpdate(float deltaTime, Player* player) override;

    /// Ends a move on arrival; after moveInterval draws a destination on the enemy's ground.
    void UpdateTarget(float deltaTime, Player* player) override;
    /// The destination while moving; the held arrival heading when enabled; else the player.
    engine::Vec3 CalcLookTargetPos(Player* player) override;

    // --- Run-time state, read-only (tests, tools) --------------------------------------------

    /// Seconds since the last move ended.
    float MoveIntervalCount() const { return moveIntervalCount; }
    /// Smoothed body direction on arrival; empty while moving.
    const std::optional<engine::Vec3>& LastTargetedForward() const { return lastTargetedForward; }

private:
    float moveIntervalCount = 0;
    std::vector<engine::RaycastHit> raycastHitCache;
    std::optional<engine::Vec3> lastTargetedForward;
    engine::Vec3 denoisedBodyForward{0, 0, 0};
    LowPassFilter3 bodyForwardFilter;
};

}  // namespace game
