#pragma once
// The player's character. Once per physics step it turns the pointer into a heading (steering
// with aim assistance and quick turns), tells its ragdoll controller the motion and where to
// look, settles contacts with enemies into damage for both sides, pushes the running body with a
// growing thrust and detects death. A template may give it a bow attack (PlayerArcher.cpp).
#include "engine/core/DrivenList.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Material.h"
#include "engine/resources/Template.h"
#include "game/flow/AimAssistSettings.h"
#include "game/flow/CameraSettings.h"
#include "game/flow/CameraVibrationSettings.h"
#include "game/flow/QuickTurnSettings.h"
#include "game/progression/SkinTable.h"
#include "game/ragdoll/IManPartEventReceiver.h"
#include "game/ragdoll/LowPassFilter3.h"
#include "game/ragdoll/ManControl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

class Enemy;
class Level;
class PlayerArcherBullet;
class TargetCursor;

/// The component on the player character's root.
class Player final : public engine::Component, public IManPartEventReceiver {
    ZB_COMPONENT(Player)
public:
    using MaterialPtr = std::shared_ptr<engine::Material>;
    using Enemies = engine::DrivenList<Enemy>;

    /// Duration of the stunned spell after a hit.
    class DamageMotionSettings {
    public:
        /// Shortest stun, seconds.
        float TimeMin() const { return timeMin; }
        /// Longest stun, seconds.
        float TimeMax() const { return timeMax; }
        /// Seconds per unit of squared damage.
        float DamageFactor() const { return damageFactor; }
        /// damageFactor x damage, clamped to timeMin..timeMax.
        float CalculateTime(float damage) const;
        /// Where time lies between timeMin and timeMax, 0..1 (0 when they are equal).
        float CalculateRatio(float time) const;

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

    /// An enemy touched since the last settlement, as things were at the contact.
    struct CollisionEnemyInfo {
        /// The enemy touched.
        engine::Ref<game::Enemy> Enemy;
        /// Its velocity.
        engine::Vec3 EnemyVelocity{0, 0, 0};
        /// Its mass (recorded, not used by the damage).
        float EnemyMass = 0;
        /// The player's velocity.
        engine::Vec3 PlayerVelocity{0, 0, 0};
        /// The player's mass (recorded, not used by the damage).
        float PlayerMass = 0;
    };

    /// The bow attack of a player template; without enable it is off.
    class ArcherSettings {
    public:
        /// A bow attack is wanted and has a projectile.
        bool Enable() const { return enable && bulletPrefab != nullptr; }
        /// Both hands exist.
        bool Valid() const { return leftHand.Get() && rightHand.Get(); }
        /// The left hand.
        engine::Transform* LeftHand() const { return leftHand.Get(); }
        /// The right hand.
        engine::Transform* RightHand() const { return rightHand.Get(); }
        /// The projectile template.
        const std::shared_ptr<engine::Template>& BulletPrefab() const { return bulletPrefab; }
        /// Wait before drawing, seconds.
        float FireWaitTime() const { return fireWaitTime; }
        /// Drawing time, seconds.
        float FireChargeTime() const { return fireChargeTime; }
        /// Rest after a shot, seconds.
        float FireIntervalTime() const { return fireIntervalTime; }
        /// Launch speed tried first, m/s.
        float FireVelocityMin() const { return fireVelocityMin; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("enable", enable);
            f("leftHand", leftHand);
            f("rightHand", rightHand);
            f("bulletPrefab", bulletPrefab);
            f("fireWaitTime", fireWaitTime);
            f("fireChargeTime", fireChargeTime);
            f("fireIntervalTime", fireIntervalTime);
            f("fireVelocityMin", fireVelocityMin);
        }

        bool enable = false;
        engine::Ref<engine::Transform> leftHand, rightHand;
        std::shared_ptr<engine::Template> bulletPrefab;
        float fireWaitTime = 0;
        float fireChargeTime = 0;
        float fireIntervalTime = 0;
        float fireVelocityMin = 0;
    };

    /// The bow attack in progress; exists only while the attack is active.
    struct ArcherMoveState {
        /// Seconds waited.
        float WaitTime = 0;
        /// Seconds drawn.
        float ChargeTime = 0;
        /// Rest left, seconds.
        float IntervalCountdown = 0;
        /// The projectile being drawn, or none.
        engine::Ref<PlayerArcherBullet> ChargingBullet;
    };

    /// Fired projectiles kept in the level; the oldest beyond this many is destroyed.
    static constexpr int MaxArcherBullets = 5;

    // --- Authored ----------------------------------------------------------------------------

    /// The ragdoll controller of this character.
    engine::Ref<ManControl> control;
    /// Looks handed to the controller at start.
    MaterialPtr defaultMaterial, flashMaterial, cutFaceMaterial, deadPartMaterial, deadPartCutFaceMaterial,
        eyeLidDefaultMaterial, eyeLidFlashMaterial;
    /// Scale of the damage both sides take from a contact.
    float knockBackPowerFactor = 0;
    /// Forward acceleration reached after 2 s of grounded running.
    float maxThrustForce = 0;
    /// Seconds after a hit during which further damage is ignored.
    float damageInterval = 0.1f;
    /// Seconds the body may go without ground before it counts as dead.
    float fallDeathThreshold = 0;
    /// The character's sound-set name.
    std::string soundName;
    /// Duration of the stunned spell.
    DamageMotionSettings damageMotionSettings;
    /// Shown while running.
    std::vector<engine::Ref<engine::TrailRenderer>> trails;
    /// The bow attack.
    ArcherSettings archerSettings;

    void Reflect(engine::FieldList& f) override;

    // --- Properties --------------------------------------------------------------------------

    /// Position of the body (the controller's).
    engine::Vec3 Position() const;
    /// Dead for good.
    bool IsDead() const { return isDead; }
    void SetIsDead(bool v) { isDead = v; }
    /// What killed the player.
    enum class DeathCause { None, Fall, Parts };
    /// Why the player died: too long without ground, or lost parts; None while alive.
    DeathCause GetDeathCause() const { return deathCause; }
    /// In the stunned spell after a hit (the body does not run).
    bool IsStunned() const { return damageMotionCountDown > 0; }
    /// The heading: horizontal, unit length or zero.
    const engine::Vec3& Forward() const { return forward; }
    void SetForward(const engine::Vec3& v) { forward = v; }
    /// Set at the first press that starts a run.
    bool HasReceivedInput() const { return hasReceivedInput; }
    /// Automatic target of generation 13 and older, or null.
    Enemy* TargetEnemy() const;
    /// A quick turn runs.
    bool IsQuickTurning() const;
    /// True for generation 14 and above: the body follows Forward.
    bool ControlByForward() const { return cameraSettings.Version() >= 14; }
    /// The owning level, or null before the start.
    Level* GetLevel() const;
    /// Enemy of the running quick turn, or null.
    Enemy* QuickTurnTarget() const;
    /// The enemy aim assistance holds, or null.
    Enemy* LastAimAssistTarget() const;
    /// Seconds left before aim assistance may search a new target.
    float AimAssistCooldown() const { return aimAssistCooldown; }
    /// Seconds left of the stunned spell.
    float DamageMotionCountDown() const { return damageMotionCountDown; }
    /// Seconds left of damage immunity.
    float DamageIgnoreCountDown() const { return damageIgnoreCountDown; }
    /// Seconds of continuous grounded running (the thrust ramp).
    float ThrustCount() const { return thrustCount; }
    /// Seconds without ground under the body.
    float FallDetectCount() const { return fallDetectCount; }
    /// Movement of the current press summed since it began (normalized screen units).
    const engine::Vec2& PointerDeltaSum() const { return pointerDeltaSum; }

    // --- Level calls -------------------------------------------------------------------------

    /// Once after spawning.
    void ManualStart(Level& level, const CameraSettings& cameraSettings, Enemies& enemies, bool enableCut,
                     const std::vector<SkinData>& skins);
    /// One physics step with the driving pointer (normalized screen units).
    void ManualFixedUpdate(float deltaTime, bool pointerDown, const engine::Vec2& pointer, float pointerSensitivityX,
                           Enemies& enemies, engine::Camera* mainCamera);
    /// One rendered frame.
    void ManualUpdate(float deltaTime, Enemies& enemies, TargetCursor* targetCursor);

    // --- Combat and life ---------------------------------------------------------------------

    /// Take a hit: the vector is the push, its length the strength.
    void OnDamage(const engine::Vec3& damage);
    /// A camera shake interpolated within settings at ratio (clamped), when they are enabled.
    void PlayVibration(const CameraVibrationSettings& settings, float ratio);
    /// Has no effect: skins are applied through the controller at start.
    void ApplySkin(const std::vector<SkinData>& skins);
    /// Settles the recorded enemy contacts into damage for both sides.
    void UpdateAttack();
    /// The damage a contact deals to the other side: the hitter's velocity (vertical part made
    /// positive) times its share of both speeds times factor; zero when neither moves.
    static engine::Vec3 TackleDamage(const engine::Vec3& hitterVelocity, float otherSpeed, float factor);
    /// The forward push of grounded running, ramping up over 2 s.
    void UpdateThrust(float deltaTime, ManControl::Motion motion);
    /// Trails on when the motion turns into Sprint, off when it leaves it.
    void UpdateTrailsVisible(ManControl::Motion prevMotion, ManControl::Motion motion);
    /// Death by a lost body or by going without ground too long.
    void UpdateDead(float deltaTime);

    void OnCollisionEnterPart(ManPart& part, const engine::Collision& collision) override;
    void OnTriggerEnterPart(ManPart& part, engine::Collider& collider) override;
    void OnTriggerExitPart(ManPart& part, engine::Collider& collider) override;
    void OnHitGround(ManPart& part, const engine::Collision& collision) override;

    // --- Bow attack (PlayerArcher.cpp) -------------------------------------------------------

    /// One physics step of the bow attack after the motion is chosen; forward is the filtered
    /// body forward. Turns to the enemy most in front, waits, draws and fires; motion becomes
    /// ArcherFire while drawing.
    void UpdateIfArcher(float deltaTime, Enemies& enemies, const engine::Vec3& forward, ManControl::Motion& motion);
    /// The launch velocity from bulletPos that reaches targetPos (the enemy archer's arc).
    static engine::Vec3 CalcFireVelocity(const engine::Vec3& bulletPos, const engine::Vec3& targetPos,
                                         float defaultVelocity);
    /// The bow attack in progress, if any.
    const std::optional<ArcherMoveState>& GetArcherMoveState() const { return archerMoveState; }
    /// Fired projectiles, oldest first.
    const std::vector<engine::Ref<PlayerArcherBullet>>& ArcherBullets() const { return archerBullets; }

    // --- Steering ----------------------------------------------------------------------------

    /// The step's pointer movement (per step, or since the last frame from generation 16 on).
    void CalcPointerDelta(bool pointerDown, bool prevPointerDown, const engine::Vec2& pointer,
                          const engine::Vec2& prevPointer, engine::Vec2& outPointerDelta,
                          engine::Vec2& inOutPointerDeltaSum);
    /// The new heading (generation 14 and above).
    engine::Vec3 CalcForward(float deltaTime, bool pointerDown, const engine::Vec2& pointerDelta,
                             float pointerSensitivityX, Enemies& enemies, engine::Camera* mainCamera);
    /// Starts a quick turn on a release when the trigger is PointerRelease (generation 16 on).
    void UpdateQuickTurnTarget(bool pointerDown, bool prevPointerDown, Enemies& enemies);
    /// Aim target of generation 16: the enemy within reach most in front.
    Enemy* FindAimAssistTarget16(const AimAssistSettings& settings, Enemies& enemies, float deltaX,
                                 const engine::Vec3& currentForward);
    /// Aim target of generations 17 to 20: the held one, else the nearest in reach.
    Enemy* FindAimAssistTarget17(const AimAssistSettings& settings, Enemies& enemies, float deltaX,
                                 const engine::Vec3& currentForward);
    /// Aim target of generation 21 and above, by the angle seen from the camera.
    Enemy* FindAimAssistTarget21(const AimAssistSettings& settings, Enemies& enemies, float deltaX,
                                 engine::Camera* mainCamera);
    /// Hold or drop the aim target (generations 21 to 23).
    void CheckAimAssistTarget21(float deltaTime, const AimAssistSettings& settings, float deltaX,
                                engine::Camera* mainCamera);
    /// Hold or drop the aim target (generation 24 and above).
    void CheckAimAssistTarget24(float deltaTime, const AimAssistSettings& settings, float deltaX,
                                engine::Camera* mainCamera);
    /// Quick-turn target of a swipe: the nearest alive enemy on the swipe's side.
    Enemy* FindQuickTurnTarget(const QuickTurnSettings& settings, Enemies& enemies, float deltaX,
                               const engine::Vec3& currentForward);
    /// Ends a quick turn that is complete or whose target died; complete within half of maxAngle,
    /// or within the quick turn's own completion angle when maxAngle is 0.
    void CheckQuickTurnTarget(std::int32_t cameraVersion, float maxAngle, bool pointerDown,
                              const engine::Vec3& currentForward);
    /// The alive enemy most in front, whatever its distance; null when none is alive.
    Enemy* FindNearestTarget(Enemies& enemies, const engine::Vec3& currentForward);
    /// Automatic target of generation 13 and older, once per frame.
    void UpdateTarget(float deltaTime, Enemies& enemies, TargetCursor* targetCursor);

private:
    // The body heading the steering of this generation follows (horizontal).
    engine::Vec3 CurrentBodyHeading() const;
    // Horizontal direction from the player to a point.
    engine::Vec3 DirectionTo(const engine::Vec3& position) const;
    // How far an enemy appears beside the player as seen from the camera, degrees.
    float CameraAngle(const Enemy& enemy, engine::Camera* mainCamera) const;
    // The look point of generation 13 and older.
    engine::Vec3 CalcLookPoint13(float pointerSensitivityX);

    // Life and combat.
    bool isDead = false;
    DeathCause deathCause = DeathCause::None;
    engine::Ref<Level> level;
    std::map<std::int32_t, CollisionEnemyInfo> collisionEnemyInfos;
    float damageMotionCountDown = 0;
    float thrustCount = 0;
    float damageIgnoreCountDown = 0;
    float fallDetectCount = 0;
    // Steering.
    engine::Vec3 forward{0, 0, 1};
    bool hasReceivedInput = false;
    engine::Ref<Enemy> targetEnemy;
    engine::Vec2 pointerDeltaSum{0, 0};
    bool prevPointerDown = false;
    engine::Vec2 prevPointer{0, 0};
    engine::Vec2 prevUpdatePointerDeltaSum{0, 0};
    float retargetingIntervalCount = 0;
    CameraSettings cameraSettings;
    engine::Ref<Enemy> lastAimAssistTarget;
    float aimAssistTimeoutCountdown = 0;
    float aimAssistCooldown = 0;
    engine::Ref<Enemy> quickTurnTarget;
    LowPassFilter3 bodyForwardFilter;
    engine::Vec3 denoisedBodyForward{0, 0, 1};
    // Bow attack.
    std::optional<ArcherMoveState> archerMoveState;
    std::vector<engine::Ref<PlayerArcherBullet>> archerBullets;
};

}  // namespace game
