#pragma once
// The standard enemy, base of every other kind: it stands facing the player, charges past him
// once it has been aimed at long enough, goes limp when hit, and dies when its body does or when
// it has been without ground too long. With friendly attack, enemies that collide hurt each other.
#include "engine/core/Reflection.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Material.h"
#include "game/enemies/Enemy.h"
#include "services/sound/SE.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// The standard enemy.
class EnemyNormal : public Enemy {
    ZB_COMPONENT(EnemyNormal)
public:
    using MaterialPtr = std::shared_ptr<engine::Material>;

    /// Limp time after hits.
    class DamageMotionSettings {
    public:
        /// Shortest limp time, seconds.
        float TimeMin() const { return timeMin; }
        /// Longest limp time, seconds.
        float TimeMax() const { return timeMax; }
        /// Seconds per unit of squared damage.
        float DamageFactor() const { return damageFactor; }
        /// damageFactor x damage, clamped to timeMin..timeMax.
        float CalculateTime(float damage) const;

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("timeMin", timeMin);
            f("timeMax", timeMax);
            f("damageFactor", damageFactor);
        }

        float timeMin = 0.3f;
        float timeMax = 0.6f;
        float damageFactor = 0.0001f;
    };

    /// Another enemy touched since the last step, as it was at first contact.
    struct CollisionEnemyInfo {
        /// The enemy touched.
        engine::Ref<Enemy> Target;
        /// Its velocity.
        engine::Vec3 TargetVelocity{0, 0, 0};
        /// Its mass.
        float TargetMass = 0;
        /// This enemy's velocity.
        engine::Vec3 SelfVelocity{0, 0, 0};
        /// This enemy's mass.
        float SelfMass = 0;
    };

    // --- Authored ----------------------------------------------------------------------------

    /// The ragdoll controller.
    engine::Ref<ManControl> control;
    /// Body look.
    MaterialPtr defaultMaterial;
    /// Look while flashing after a hit; without it the enemy does not flash.
    MaterialPtr flashMaterial;
    /// Cut faces.
    MaterialPtr cutFaceMaterial;
    /// Severed pieces.
    MaterialPtr deadPartMaterial;
    /// Cut faces of severed pieces.
    MaterialPtr deadPartCutFaceMaterial;
    /// Eyelids.
    MaterialPtr eyeLidDefaultMaterial;
    /// Eyelids while flashing.
    MaterialPtr eyeLidFlashMaterial;
    /// Seconds the player must target this enemy before it charges.
    float targetedTimeThreshold = 1;
    /// How far beyond the player the charge aims, metres.
    float targetOvershootDistance = 1;
    /// Ramp time of the joint power at the start of a charge, seconds.
    float tackleStartPowerDelay = 0;
    /// Passes through phantom blocks.
    bool ignorePhantomBlock = false;
    /// Names this enemy's sound set.
    std::string soundName;
    /// Shown only while sprinting.
    std::vector<engine::Ref<engine::TrailRenderer>> trails;
    /// Scale of the damage others take from this enemy.
    float attackFactor = 1;
    /// Scale of the damage this enemy takes.
    float damageFactor = 1;
    /// Minimum seconds between two accepted hits.
    float damageInterval = 0.1f;
    /// Seconds without detected ground after which the enemy dies.
    float fallDeathThreshold = 0;
    /// Carried along by moving grounds.
    bool enableTrackingGroundMove = false;
    /// Charges only after the player has given input.
    bool waitPlayerAction = false;
    /// Limp time after hits.
    DamageMotionSettings damageMotionSettings;

    void Reflect(engine::FieldList& f) override;

    // --- Enemy -------------------------------------------------------------------------------

    engine::Vec3 Position() const override;
    void SetPosition(const engine::Vec3&) override {}
    engine::Vec3 ChestPosition() const override;
    void SetChestPosition(const engine::Vec3&) override {}
    engine::Vec3 Velocity() const override;
    void SetVelocity(const engine::Vec3&) override {}
    float Mass() const override;
    bool IgnorePhantomBlock() const override { return ignorePhantomBlock; }
    float AttackFactor() const override { return attackFactor; }
    float DamageFactor() const override { return damageFactor; }
    ManControl::Motion PrevMotion() const override;

    void ManualStart(Level& level, std::int32_t id, bool enableFriendlyAttack, bool disableFriendlyAttackMotionFactor,
                     bool enableCut, std::int32_t cameraVersion, const ChallengerProfile* challengerProfile) override;
    void ManualFixedUpdate(float deltaTime, Player* player) override;
    void ManualUpdate(float deltaTime, engine::Camera* mainCamera) override;
    void OnDamage(const engine::Vec3& damage) override;

    void OnCollisionEnterPart(ManPart& sender, const engine::Collision& collision) override;
    void OnTriggerEnterPart(ManPart& sender, engine::Collider& other) override;
    void OnTriggerExitPart(ManPart& sender, engine::Collider& other) override;
    void OnHitGround(ManPart& sender, const engine::Collision& collision) override;

    // --- Decisions, overridable per kind -----------------------------------------------------

    /// Whether the player aims at this enemy (every enemy from camera generation 14 on).
    virtual bool IsTargeted(Player* player);
    /// Counts the targeted time and starts or ends a charge.
    virtual void UpdateTarget(float deltaTime, Player* player);
    /// The point the body faces: the charge destination, else the player.
    virtual engine::Vec3 CalcLookTargetPos(Player* player);
    /// None while dead or limp, Sprint while charging, else Idle.
    virtual ManControl::Motion CalcMotion();

    // --- Steps -------------------------------------------------------------------------------

    /// Settles the friendly contacts recorded since the last step.
    void UpdateAttack();
    /// Carries the body along with the moving grounds its feet stand in.
    void TrackingGroundMove(float deltaTime);

    // --- Run-time state, read-only (tests, tools) --------------------------------------------

    /// The owning level, or null before the start.
    Level* GetLevel() const;
    /// Charge destination; empty while not charging.
    const std::optional<engine::Vec3>& TargetPosition() const { return targetPosition; }
    /// Seconds the player has been targeting this enemy.
    float TargetedCount() const { return targetedCount; }
    /// Remaining limp time.
    float DamageMotionCountDown() const { return damageMotionCountDown; }
    /// Remaining time in which hits are ignored.
    float DamageIgnoreCountDown() const { return damageIgnoreCountDown; }
    /// Seconds without detected ground.
    float FallDetectCount() const { return fallDetectCount; }
    /// Friendly contacts waiting for the next step.
    const std::map<std::int32_t, CollisionEnemyInfo>& CollisionEnemyInfos() const { return collisionEnemyInfos; }

protected:
    engine::Ref<Level> level;
    bool enableFriendlyAttack = false;
    bool disableFriendlyAttackMotionFactor = false;
    std::int32_t cameraVersion = 0;
    float targetedCount = 0;
    std::optional<engine::Vec3> targetPosition;
    float damageMotionCountDown = 0;
    float tackleStartPowerDelayCount = 0;
    float damageIgnoreCountDown = 0;
    float fallDetectCount = 0;
    std::map<std::int32_t, CollisionEnemyInfo> collisionEnemyInfos;

    /// A sound of this enemy's set at its position, through the level.
    void PlaySound(SE se);

private:
    void UpdateTrailsVisible(ManControl::Motion prevMotion, ManControl::Motion motion);
};

}  // namespace game
