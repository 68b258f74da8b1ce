#pragma once
// The joint controller every character uses. Each physics step it damps and measures the body,
// finds the ground and the pivot foot (the one bearing the weight, with hysteresis), drives
// shoulders, elbows, hips and knees towards per-motion angles mirrored by the pivot foot, turns
// the trunk to the look target, and pins the pivot foot by friction-like accelerations on the
// whole body. The gait emerges from the pivot foot changing sides.
#include "engine/core/FieldList.h"
#include "engine/core/InterfaceRef.h"
#include "engine/physics/RaycastHit.h"
#include "game/ragdoll/IGimmickHitReceiver.h"
#include "game/ragdoll/LowPassFilter3.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/ManControl.h"
#include "game/ragdoll/PidControllerQ.h"
#include "game/ragdoll/PidSettings.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {

/// The ragdoll controller of every character.
class ManControl0 final : public ManControl {
    ZB_COMPONENT(ManControl0)
public:
    // --- Authored records ------------------------------------------------------------------------

    /// Body-wide settings.
    class BodySettings {
    public:
        /// Gain of the pivot-foot pinning.
        float FootFrictionPowerFactor() const { return footFrictionPowerFactor; }
        /// Length of the downward sphere cast from the hips.
        float GroundingRaycastDistance() const { return groundingRaycastDistance; }
        /// Radius of that sphere cast.
        float GroundingRaycastRadius() const { return groundingRaycastRadius; }
        /// Largest vertical distance of a foot end from the ground that counts as standing.
        float GroundingThresholdDistance() const { return groundingThresholdDistance; }
        /// Energy increase in one step above which the body is frozen.
        float ExplosionThreshold() const { return explosionThreshold; }
        /// Largest acceleration (m/s^2) the pivot-foot pinning gives; 0 leaves it unbounded.
        float FootFrictionMaxAcceleration() const { return footFrictionMaxAcceleration; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("footFrictionPowerFactor", footFrictionPowerFactor);
            f("groundingRaycastDistance", groundingRaycastDistance);
            f("groundingRaycastRadius", groundingRaycastRadius);
            f("groundingThresholdDistance", groundingThresholdDistance);
            f("explosionThreshold", explosionThreshold);
            f("footFrictionMaxAcceleration", footFrictionMaxAcceleration);
        }

        float footFrictionPowerFactor = 0;
        float groundingRaycastDistance = 0;
        float groundingRaycastRadius = 0;
        float groundingThresholdDistance = 0;
        float explosionThreshold = 0;
        float footFrictionMaxAcceleration = 0;
    };

    /// Gains and angles (degrees) of one motion.
    class MotionSettings {
    public:
        float PivotSwitchThreshold() const { return pivotSwitchThreshold; }
        float PivotVelocityFactor() const { return pivotVelocityFactor; }
        float ChestPitchTargetAngle() const { return chestPitchTargetAngle; }
        const PidSettings& ChestPid() const { return chestPid; }
        bool EnableShoulderControl() const { return enableShoulderControl; }
        float PivotShoulderTargetAngle() const { return pivotShoulderTargetAngle; }
        float SteppingShoulderTargetAngle() const { return steppingShoulderTargetAngle; }
        const PidSettings& ShoulderPid() const { return shoulderPid; }
        bool EnableElbowControl() const { return enableElbowControl; }
        float PivotElbowTargetAngle() const { return pivotElbowTargetAngle; }
        float SteppingElbowTargetAngle() const { return steppingElbowTargetAngle; }
        const PidSettings& ElbowPid() const { return elbowPid; }
        bool EnableHipsControl() const { return enableHipsControl; }
        float PivotHipsTargetAngle() const { return pivotHipsTargetAngle; }
        float SteppingHipsTargetAngle() const { return steppingHipsTargetAngle; }
        const PidSettings& HipsPid() const { return hipsPid; }
        bool EnableKneeControl() const { return enableKneeControl; }
        float PivotKneeTargetAngle() const { return pivotKneeTargetAngle; }
        float SteppingKneeTargetAngle() const { return steppingKneeTargetAngle; }
        const PidSettings& KneePid() const { return kneePid; }
        /// Whether the pivot-foot pinning takes its part across the hips' heading from the body's
        /// sideways velocity rather than from the foot's slip (false: the slip in every direction).
        bool FootFrictionSideFromBody() const { return footFrictionSideFromBody; }
        /// Whether the pinning splits along and across the look direction rather than the hips'
        /// heading, and along it brakes only a body on course, never past its own forward speed.
        bool FootFrictionSteersToLook() const { return footFrictionSteersToLook; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("pivotSwitchThreshold", pivotSwitchThreshold);
            f("pivotVelocityFactor", pivotVelocityFactor);
            f("chestPitchTargetAngle", chestPitchTargetAngle);
            f("chestPid", chestPid);
            f("enableShoulderControl", enableShoulderControl);
            f("pivotShoulderTargetAngle", pivotShoulderTargetAngle);
            f("steppingShoulderTargetAngle", steppingShoulderTargetAngle);
            f("shoulderPid", shoulderPid);
            f("enableElbowControl", enableElbowControl);
            f("pivotElbowTargetAngle", pivotElbowTargetAngle);
            f("steppingElbowTargetAngle", steppingElbowTargetAngle);
            f("elbowPid", elbowPid);
            f("enableHipsControl", enableHipsControl);
            f("pivotHipsTargetAngle", pivotHipsTargetAngle);
            f("steppingHipsTargetAngle", steppingHipsTargetAngle);
            f("hipsPid", hipsPid);
            f("enableKneeControl", enableKneeControl);
            f("pivotKneeTargetAngle", pivotKneeTargetAngle);
            f("steppingKneeTargetAngle", steppingKneeTargetAngle);
            f("kneePid", kneePid);
            f("footFrictionSideFromBody", footFrictionSideFromBody);
            f("footFrictionSteersToLook", footFrictionSteersToLook);
        }

        float pivotSwitchThreshold = 0;
        float pivotVelocityFactor = 0;
        float chestPitchTargetAngle = 0;
        PidSettings chestPid;
        bool enableShoulderControl = false;
        float pivotShoulderTargetAngle = 0;
        float steppingShoulderTargetAngle = 0;
        PidSettings shoulderPid;
        bool enableElbowControl = false;
        float pivotElbowTargetAngle = 0;
        float steppingElbowTargetAngle = 0;
        PidSettings elbowPid;
        bool enableHipsControl = false;
        float pivotHipsTargetAngle = 0;
        float steppingHipsTargetAngle = 0;
        PidSettings hipsPid;
        bool enableKneeControl = false;
        float pivotKneeTargetAngle = 0;
        float steppingKneeTargetAngle = 0;
        PidSettings kneePid;
        bool footFrictionSideFromBody = false;
        bool footFrictionSteersToLook = false;
    };

    /// Rest data of one driven joint, in its parent's frame.
    struct JointInfo {
        /// The part whose body the joint hangs from.
        engine::Ref<ManPart> parent;
        /// Axis and angle (degrees) of the rest rotation relative to the parent.
        engine::Vec3 defaultRotationAxisInParentLocal{0, 0, 1};
        float defaultRotationAngle = 0;
        /// Axis the target angle turns about.
        engine::Vec3 rotationAxisInParentLocal{1, 0, 0};
    };

    /// A gimmick the body touched since the last report.
    struct CollisionGimmickInfo {
        /// Object id of the gimmick's object (the key of the report).
        int id = 0;
        /// The gimmick, and its component to tell whether it still exists.
        IGimmickHitReceiver* Gimmick = nullptr;
        engine::Ref<engine::Component> gimmickComponent;
        /// Relative velocity of the latest contact.
        engine::Vec3 Velocity{0, 0, 0};
    };

    /// The body.
    engine::Ref<Man> man;
    /// Settings of Idle, Sprint and ArcherFire.
    MotionSettings idleSettings;
    MotionSettings sprintSettings;
    MotionSettings archerFireSettings;
    /// Body-wide settings.
    BodySettings settings;
    /// Switch for debug logging (DebugLog writes nothing either way).
    bool enableDebugLog = false;

    ManControl0();
    void Reflect(engine::FieldList& f) override;

    // --- Derived properties ----------------------------------------------------------------------

    bool IsDead() const override;
    engine::Vec3 Position() const override;
    void SetPosition(const engine::Vec3&) override {}
    engine::Vec3 ChestPosition() const override;
    void SetChestPosition(const engine::Vec3&) override {}
    engine::Vec3 Forward() const override;
    void SetForward(const engine::Vec3&) override {}
    bool IsGrounding() const override { return isGroundingL || isGroundingR; }
    std::vector<Ground*> CollisionGrounds() const override;
    void SetCollisionGrounds(std::vector<Ground*>) override {}

    // --- Operations ------------------------------------------------------------------------------

    void ManualStart(IManPartEventReceiver* owner, bool enableCut) override;
    void ManualFixedUpdate(float deltaTime, Motion motion, const engine::Vec3& lookTargetPosition,
                           float powerFactor) override;
    void ManualUpdate(float deltaTime) override;
    void SetMaterial(MaterialPtr defaultMaterial, MaterialPtr cutFaceMaterial, MaterialPtr deadPartMaterial,
                     MaterialPtr deadPartCutFaceMaterial, MaterialPtr flashMaterial, MaterialPtr eyeLidDefaultMaterial,
                     MaterialPtr eyeLidFlashMaterial) override;
    void SetSkins(const std::vector<SkinData>& skins) override;
    void StartFlash(float seconds) override;
    void AddForce(const engine::Vec3& force, engine::Rigidbody::ForceMode mode) override;
    void Teleport(const engine::Vec3& position) override;
    void EyeShock(float time) override;

    void OnCollisionEnterPart(ManPart& sender, const engine::Collision& collision) override;
    void OnTriggerEnterPart(ManPart& sender, engine::Collider& other) override;
    void OnTriggerExitPart(ManPart& sender, engine::Collider& other) override;

    // --- One step, in the order it runs ----------------------------------------------------------

    /// Slows every part's linear velocity by 1 %.
    void ApplyDrag();
    /// Mass, centre of mass, filtered velocity and energy of the existing parts.
    void UpdateCenterOfMass();
    /// Sphere cast down from the hips for a Ground, and which feet stand on it.
    void UpdateGrounding();
    /// The settings of a motion; throws std::out_of_range for None or an unknown value.
    const MotionSettings& GetMotionSettings(Motion motion) const;
    /// True when the left foot bears the weight this step.
    bool CalcPivotFoot(float velocityFactor, float switchThreshold) const;
    /// Joint and trunk drives, then the pivot-foot pinning.
    void FixedUpdateMotion(float deltaTime, const MotionSettings& motionSettings, bool pivotFootIsLeft,
                           const engine::Vec3& lookTargetPosition, float powerFactor);
    /// Drives one part towards its rest pose bent by targetRotationAngle about its joint axis.
    void UpdateJointPid(float deltaTime, ManPart* part, PidControllerQ& pid, float targetRotationAngle,
                        float powerFactor);
    /// The horizontal slip of a standing foot (with a rigid body) that its pinning works against.
    engine::Vec3 PinningSlip(ManPart& foot, bool sideFromBody) const;
    /// The same, split along and across the horizontal unit direction heading.
    engine::Vec3 PinningSlip(ManPart& foot, bool sideFromBody, const engine::Vec3& heading) const;
    /// The pinning's acceleration, bounded, for a foot pinned while running towards heading.
    engine::Vec3 PinningAcceleration(ManPart& foot, const MotionSettings& motionSettings, const engine::Vec3& heading) const;
    /// The centre of mass's velocity of this step, before the moving average.
    const engine::Vec3& CurrentVelocity() const { return currentVelocity; }

    // --- Run-time state, read-only (tools and tests) ----------------------------------------------

    /// Feet standing in this step.
    bool IsGroundingL() const { return isGroundingL; }
    bool IsGroundingR() const { return isGroundingR; }
    /// Height of the detected ground (random when none was detected).
    float GroundPosY() const { return groundPosY; }
    /// Pivot foot of the last step (false when the motion was None).
    bool PrevPivotFootIsLeft() const { return prevPivotFootIsLeft; }
    /// Energy of the previous step.
    float PrevEnergy() const { return prevEnegry; }
    /// The joint rest data of a part, or null when it has none.
    const JointInfo* FindJointInfo(const ManPart* part) const;
    /// The nine rotation controllers in reset order: shoulders L, R, elbows L, R, hips L, R,
    /// knees L, R, chest (index 0..8; others give the chest's).
    const PidControllerQ& Controller(int index) const;
    /// The gimmicks waiting for this step's report.
    const std::vector<CollisionGimmickInfo>& PendingGimmicks() const { return collisionGimmickInfos; }

    /// For tests: the remembered state of the previous step.
    void SetPrevState(bool pivotFootIsLeft, bool groundingL, bool groundingR) {
        prevPivotFootIsLeft = pivotFootIsLeft;
        prevIsGroundingL = groundingL;
        prevIsGroundingR = groundingR;
    }
    /// For tests: the ground height the pivot choice uses.
    void SetGroundPosY(float y) { groundPosY = y; }

private:
    void PrefetchBody() const;
    /// A body's rotation; read once per step while the step runs (the poses stand still then).
    engine::Quat BodyRotation(const engine::Rigidbody& rb) const;
    /// A part's EndPos, likewise read once per step while the step runs.
    engine::Vec3 PartEnd(const ManPart& part) const;
    void SetupJointInfo();
    void ResetControllers();
    void LoadGains(const MotionSettings& s);
    void DebugLog(const std::string&) {}

    std::vector<engine::RaycastHit> hitResultBuffer;
    PidControllerQ chestPid, shoulderLPid, shoulderRPid, elbowLPid, elbowRPid, hipsLPid, hipsRPid, kneeLPid, kneeRPid;
    // AngleAxis of the last angle and axis asked for: a joint's rest turn never changes and its
    // target angle only with the pivot foot, and each costs a sine and a cosine.
    struct AngleAxisMemo {
        const engine::Quat& Get(float angleDeg, const engine::Vec3& axis);
        float angle = 0;
        engine::Vec3 axis{0, 0, 0};
        engine::Quat rotation{1, 0, 0, 0};
        bool set = false;
    };
    struct JointEntry {
        engine::Ref<ManPart> part;
        JointInfo info;
        AngleAxisMemo target, rest;
    };
    JointEntry* FindJointEntry(const ManPart* part);
    std::array<JointEntry, 9> jointInfos;
    int jointInfoCount = 0;
    engine::InterfaceRef<IManPartEventReceiver> owner;
    bool isGroundingL = false, isGroundingR = false;
    float groundPosY = 0;
    // The detected ground's point and unit normal: a foot stands when it is near that plane.
    engine::Vec3 groundPoint{0, 0, 0}, groundNormal{0, 1, 0};
    bool prevIsGroundingL = false, prevIsGroundingR = false;
    std::map<ManPart::PartType, std::map<int, engine::Ref<Ground>>> collisionGroundsPerParts;
    bool prevPivotFootIsLeft = false;
    float prevEnegry = 0;
    LowPassFilter3 velocityFilter;
    engine::Vec3 currentVelocity{0, 0, 0};
    // What a step reads of each part once (see BodyRotation, PartEnd); only while stepRotationsOn.
    template <class Key, class Value>
    struct StepCache {
        std::array<std::pair<const Key*, Value>, Man::ManParts::kCount> entries{};
        int count = 0;
        template <class Read>
        Value Get(const Key& key, Read read) {
            for (int i = 0; i < count; ++i)
                if (entries[static_cast<size_t>(i)].first == &key) return entries[static_cast<size_t>(i)].second;
            const Value v = read(key);
            if (count < static_cast<int>(entries.size())) entries[static_cast<size_t>(count++)] = {&key, v};
            return v;
        }
    };
    mutable StepCache<engine::Rigidbody, engine::Quat> stepRotations;
    mutable StepCache<ManPart, engine::Vec3> stepEnds;
    bool stepRotationsOn = false;
    std::vector<CollisionGimmickInfo> collisionGimmickInfos;  // sorted by id, like a map
    std::vector<CollisionGimmickInfo> gimmickReportsInFlight;  // this step's, while delivered
    std::string debugLogBuffer;
};

}  // namespace game
