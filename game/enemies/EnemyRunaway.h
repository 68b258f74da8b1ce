#pragma once
// An enemy that flees: once the player has aimed at it for a while it sprints to the reachable
// ground point that lies most away from the player, pauses there, and flees again while aimed at.
// Hits, limp time, death and sounds are the standard enemy's.
#include "engine/physics/RaycastHit.h"
#include "game/enemies/EnemyNormal.h"

#include <optional>
#include <vector>

namespace game {

/// The runaway.
class EnemyRunaway : public EnemyNormal {
    ZB_COMPONENT(EnemyRunaway)
public:
    EnemyRunaway();

    // --- Authored ----------------------------------------------------------------------------

    /// Pause after arriving before the next flight, seconds.
    float moveInterval = 0;
    /// Probe ring radius, and the start offset of the scans.
    float groundMargin = 0;

    void Reflect(engine::FieldList& f) override;

    /// Ends a flight on arrival; while targeted long enough, starts the next after the pause.
    void UpdateTarget(float deltaTime, Player* player) override;
    /// Among 16 directions from straight behind the body, the end of the unbroken ground run
    /// whose direction lies farthest from the player's (the first found on ties); none without.
    std::optional<engine::Vec3> FindRunawayTarget(Player* player);
    /// The farthest point of an unbroken run of supported probes along dir, stepping stepDist
    /// from groundMargin + 2 stepDist up to maxDist; none when the first probe fails.
    std::optional<engine::Vec3> ScanFarthestGround(const engine::Vec3& startPos, const engine::Vec3& dir,
                                                   float stepDist, float maxDist);

    /// Seconds left before the next flight may start.
    float MoveIntervalCountDown() const { return moveIntervalCountDown; }

private:
    float moveIntervalCountDown = 0;
    std::vector<engine::RaycastHit> raycastHitCache;
};

}  // namespace game
