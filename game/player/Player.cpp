// The player's life cycle as the level drives it: start, the per-step order of work, contact
// settlement into damage for both sides, damage taken, thrust, trails, death and the part
// events. The steering members live in PlayerSteering.cpp.
#include "game/player/Player.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/resources/AssetField.h"
#include "game/enemies/Enemy.h"
#include "game/level/Level.h"
#include "game/ragdoll/ManPart.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;
using Motion = ManControl::Motion;
using TriggerType = QuickTurnSettings::TriggerType;

// Ordering the limits keeps std::clamp valid even when they are authored the wrong way round. The
// callers here pass the squared length of the damage vector, so doubling a hit quadruples the time
// before clamping.
float Player::DamageMotionSettings::CalculateTime(float damage) const {
    return std::clamp(damageFactor * damage, std::min(timeMin, timeMax), std::max(timeMin, timeMax));
}

// Places time between the limits: with 0.2 and 1.0, a time of 0.6 gives 0.5. Equal limits would
// divide by zero and give 0 instead.
float Player::DamageMotionSettings::CalculateRatio(float time) const {
    if (timeMin == timeMax) return 0;
    return std::clamp((time - timeMin) / (timeMax - timeMin), 0.0f, 1.0f);
}

void Player::Reflect(engine::FieldList& f) {
    f("control", control);
    f("defaultMaterial", defaultMaterial);
    f("flashMaterial", flashMaterial);
    f("cutFaceMaterial", cutFaceMaterial);
    f("deadPartMaterial", deadPartMaterial);
    f("deadPartCutFaceMaterial", deadPartCutFaceMaterial);
    f("eyeLidDefaultMaterial", eyeLidDefaultMaterial);
    f("eyeLidFlashMaterial", eyeLidFlashMaterial);
    f("knockBackPowerFactor", knockBackPowerFactor);
    f("maxThrustForce", maxThrustForce);
    f("damageInterval", damageInterval);
    f("fallDeathThreshold", fallDeathThreshold);
    f("soundName", soundName);
    f("damageMotionSettings", damageMotionSettings);
    f("trails", trails);
    f("archerSettings", archerSettings);
}

Vec3 Player::Position() const { return control ? control->Position() : GetTransform()->Position(); }
Enemy* Player::TargetEnemy() const { return targetEnemy.Get(); }
bool Player::IsQuickTurning() const { return quickTurnTarget.Get() != nullptr; }
Level* Player::GetLevel() const { return level.Get(); }
Enemy* Player::QuickTurnTarget() const { return quickTurnTarget.Get(); }
Enemy* Player::LastAimAssistTarget() const { return lastAimAssistTarget.Get(); }

void Player::ManualStart(Level& inLevel, const CameraSettings& inCameraSettings, Enemies& enemies, bool enableCut,
                         const std::vector<SkinData>& skins) {
    level = &inLevel;
    cameraSettings = inCameraSettings;
    // Contacts recorded before this start must not be settled in the new run.
    collisionEnemyInfos.clear();
    ManControl* c = control.Get();
    if (!c) {
        engine::Log::Error("Player: no ragdoll controller; the player stands still");
        return;
    }
    c->ManualStart(this, enableCut);
    c->SetMaterial(defaultMaterial, cutFaceMaterial, deadPartMaterial, deadPartCutFaceMaterial, flashMaterial,
                   eyeLidDefaultMaterial, eyeLidFlashMaterial);
    c->SetSkins(skins);

    forward = engine::math::HorizontalDirection(c->Forward());
    // The filter is seeded with the present direction, so the smoothed one starts there rather
    // than swinging in from elsewhere.
    bodyForwardFilter = LowPassFilter3(30, c->Forward());
    denoisedBodyForward = c->Forward();
    lastAimAssistTarget.Reset();
    quickTurnTarget.Reset();
    aimAssistTimeoutCountdown = 0;
    aimAssistCooldown = 0;

    // The newest generation starts turning to the enemy most in front.
    const AimAssistSettings& aim = cameraSettings.AimAssist();
    if (cameraSettings.Version() >= 24 && aim.Enable() &&
        cameraSettings.QuickTurn().Trigger() == TriggerType::PointerRelease)
        quickTurnTarget = FindNearestTarget(enemies, forward);
}

// One physics step: read the input, settle contacts, choose look point and motion, push, then
// drive the ragdoll and test for death. Contacts come before the motion is chosen, so a hit taken
// in this step already stops the sprint.
void Player::ManualFixedUpdate(float deltaTime, bool pointerDown, const engine::Vec2& pointer,
                               float pointerSensitivityX, Enemies& enemies, engine::Camera* mainCamera) {
    ManControl* c = control.Get();
    if (!c) return;
    denoisedBodyForward = bodyForwardFilter.Update(c->Forward());
    // Only the step in which the pointer goes down counts, and a press while dead or reeling from
    // damage is ignored.
    if (pointerDown && !prevPointerDown && !isDead && !(damageMotionCountDown > 0)) {
        if (Level* l = level.Get()) l->PlayPlayerSound(SE::TackleStart, soundName, Position());
        hasReceivedInput = true;
    }
    engine::Vec2 pointerDelta{0, 0};
    CalcPointerDelta(pointerDown, prevPointerDown, pointer, prevPointer, pointerDelta, pointerDeltaSum);
    UpdateQuickTurnTarget(pointerDown, prevPointerDown, enemies);
    // Counted down before UpdateAttack, so protection gained in this step keeps its full length
    // until the next.
    if (damageIgnoreCountDown > 0) damageIgnoreCountDown -= deltaTime;

    // UpdateAttack runs enemy code that may destroy this player. The reference shows whether it
    // did, and the controller is fetched again because the old pointer may be stale.
    engine::Ref<Player> self(this);
    UpdateAttack();
    if (!self || !(c = control.Get())) return;  // an enemy's reaction took the player away

    Vec3 lookPoint;
    if (ControlByForward()) {
        forward = CalcForward(deltaTime, pointerDown, pointerDelta, pointerSensitivityX, enemies, mainCamera);
        lookPoint = Position() + forward;
    } else {
        lookPoint = CalcLookPoint13(pointerSensitivityX);
    }

    Motion motion = pointerDown ? Motion::Sprint : Motion::Idle;
    // Damage overrides the pointer, and death below overrides both. With steps of 0.02, a
    // countdown of 0.05 gives three steps without motion.
    if (damageMotionCountDown > 0) {
        motion = Motion::None;
        damageMotionCountDown -= deltaTime;
    }
    if (isDead) motion = Motion::None;
    UpdateIfArcher(deltaTime, enemies, denoisedBodyForward, motion);
    UpdateThrust(deltaTime, motion);
    // Reads the previous motion before the controller is handed the new one; afterwards the change
    // might no longer be visible.
    UpdateTrailsVisible(c->PrevMotion(), motion);
    c->ManualFixedUpdate(deltaTime, motion, lookPoint, 1.0f);
    // A death found here takes the motion away from the next step on.
    UpdateDead(deltaTime);
    // Stored last, because the press test and the pointer delta above compare against the previous
    // step.
    prevPointerDown = pointerDown;
    prevPointer = pointer;
}

void Player::ManualUpdate(float deltaTime, Enemies& enemies, TargetCursor* targetCursor) {
    if (!ControlByForward()) UpdateTarget(deltaTime, enemies, targetCursor);
    if (ManControl* c = control.Get()) c->ManualUpdate(deltaTime);
    // Updated after UpdateTarget, so during that call it still holds the sum of the previous
    // rendered frame.
    prevUpdatePointerDeltaSum = pointerDeltaSum;
}

// Scales the hitter's velocity by its share of the two speeds, so the faster body deals more. The
// vertical part is made positive, so a hit lifts and does not press down. For velocity (3, -4, 0),
// other speed 5 and factor 2, h is 5 / 10 * 2 = 1 and the damage is (3, 4, 0).
Vec3 Player::TackleDamage(const Vec3& hitterVelocity, float otherSpeed, float factor) {
    const float speed = glm::length(hitterVelocity);
    const float sum = speed + otherSpeed;
    // Two bodies at rest (0/0) trade nothing.
    if (!(sum > 0) || factor == 0) return engine::math::Zero;
    const float h = speed / sum * factor;
    const Vec3 damage{hitterVelocity.x * h, std::fabs(hitterVelocity.y) * h, hitterVelocity.z * h};
    return engine::math::IsFinite(damage) ? damage : engine::math::Zero;
}

// Settles each recorded contact both ways, from the velocities stored at the contact. Only a side
// that was sprinting deals damage. With the player at 6, the enemy at 2, both sprinting, a power
// factor of 10 and an attack factor of 1, the enemy takes 6 * 7.5 = 45 and the player 2 * 2.5 = 5.
void Player::UpdateAttack() {
    if (collisionEnemyInfos.empty()) return;
    // A reaction to the damage may record new contacts; they wait for the next settlement.
    std::map<std::int32_t, CollisionEnemyInfo> infos;
    infos.swap(collisionEnemyInfos);
    engine::Ref<Player> self(this);
    for (auto& [id, info] : infos) {
        Enemy* enemy = info.Enemy.Get();
        // The enemy may have been destroyed since the contact was recorded.
        if (!enemy) continue;
        const float sP = glm::length(info.PlayerVelocity);
        const float sE = glm::length(info.EnemyVelocity);
        const ManControl* c = control.Get();
        const bool playerSprinted = c && c->PrevMotion() == Motion::Sprint;
        // Motion and attack factor are read before enemy->OnDamage, whose reaction may change or
        // destroy the enemy; it is not touched after that call.
        const bool enemySprinted = enemy->PrevMotion() == Motion::Sprint;
        const float enemyAttackFactor = enemy->AttackFactor();

        const Vec3 toEnemy = TackleDamage(info.PlayerVelocity, sE, playerSprinted ? knockBackPowerFactor : 0);
        enemy->OnDamage(toEnemy);
        // Once the player is gone no member may be used, so the remaining contacts are dropped.
        if (!self) return;
        const Vec3 toPlayer =
            TackleDamage(info.EnemyVelocity, sP, enemySprinted ? knockBackPowerFactor * enemyAttackFactor : 0);
        OnDamage(toPlayer);

        // The camera shakes by the strength of the hit dealt; the one taken has its own vibration
        // in OnDamage.
        const float t = damageMotionSettings.CalculateTime(glm::dot(toEnemy, toEnemy));
        PlayVibration(cameraSettings.AttackVibration(), damageMotionSettings.CalculateRatio(t));
    }
}

// Turns damage into an impulse on the ragdoll, a spell without control and the effects of the hit.
// No health is counted here: death is decided in UpdateDead.
void Player::OnDamage(const Vec3& damage) {
    // A non-finite damage would reach every body part as an impulse; it counts as no damage.
    if (!engine::math::IsFinite(damage) || glm::length(damage) == 0 || damageIgnoreCountDown > 0) return;
    ManControl* c = control.Get();
    if (c) c->AddForce(damage, engine::Rigidbody::ForceMode::Impulse);
    if (Level* l = level.Get()) l->PlayPlayerSound(SE::TackleHit, soundName, Position());
    // Further hits are ignored until this runs out. With a positive interval, only the first
    // effective hit of a settlement with several enemies counts.
    damageIgnoreCountDown = damageInterval;
    const float t = damageMotionSettings.CalculateTime(glm::dot(damage, damage));
    // The longer time wins, so a weak hit cannot cut short the spell of a strong one.
    damageMotionCountDown = std::max(damageMotionCountDown, t);
    PlayVibration(cameraSettings.DamageVibration(), damageMotionSettings.CalculateRatio(t));
    // The flash lasts 0.3 of the spell: 0.15 for a countdown of 0.5.
    if (flashMaterial && c) c->StartFlash(0.3f * damageMotionCountDown);
}

void Player::PlayVibration(const CameraVibrationSettings& settings, float ratio) {
    if (!settings.Enable()) return;
    if (Level* l = level.Get()) l->PlayCameraVibration(settings.SizeAt(ratio), settings.TimeAt(ratio));
}

void Player::ApplySkin(const std::vector<SkinData>& /*skins*/) {}

// Pushes a sprinting, grounded player forward with growing strength. Leaving the ground or the
// sprint resets the count, so the build-up starts over.
void Player::UpdateThrust(float deltaTime, Motion motion) {
    ManControl* c = control.Get();
    if (!c || motion != Motion::Sprint || !c->IsGrounding()) {
        thrustCount = 0;
        return;
    }
    thrustCount += deltaTime;
    // Full strength is reached after 2 seconds; after 0.5 it is a quarter.
    const float ramp = std::min(thrustCount * 0.5f, 1.0f);
    const Vec3 push = engine::math::HorizontalDirection(c->Forward()) * (maxThrustForce * ramp);
    if (engine::math::IsFinite(push)) c->AddForce(push, engine::Rigidbody::ForceMode::Acceleration);
}

void Player::UpdateTrailsVisible(Motion prevMotion, Motion motion) {
    if (prevMotion == motion) return;
    // Trails change only when a sprint begins or ends; a switch between Idle and None leaves them
    // alone.
    if (motion == Motion::Sprint || prevMotion == Motion::Sprint)
        for (auto& t : trails)
            if (engine::TrailRenderer* r = t.Get()) r->emitting = motion == Motion::Sprint;
}

// The early return makes death final here, so its sound and cause are set once.
void Player::UpdateDead(float deltaTime) {
    if (isDead) return;
    ManControl* c = control.Get();
    if (!c) return;
    // Only an unbroken time without ground counts, so a short hop does not add to a later fall.
    fallDetectCount = c->IsDetectingGround() ? 0 : fallDetectCount + deltaTime;
    if (fallDetectCount > fallDeathThreshold || c->IsDead()) {
        if (Level* l = level.Get()) l->PlayPlayerSound(SE::Dead, soundName, Position());
        isDead = true;
        // Lost parts take precedence when both conditions hold in the same step.
        deathCause = c->IsDead() ? DeathCause::Parts : DeathCause::Fall;
    }
}

void Player::OnCollisionEnterPart(ManPart&, const engine::Collision&) {}

// Records a contact for UpdateAttack instead of dealing damage inside the physics callback.
// Several parts may touch the same enemy, but only the first contact per enemy is kept until the
// next settlement.
void Player::OnTriggerEnterPart(ManPart&, engine::Collider& collider) {
    Enemy* enemy = collider.GetGameObject()->GetComponentInParent<Enemy>(true);
    if (!enemy || enemy->IsDead() || collisionEnemyInfos.count(enemy->Id())) return;
    ManControl* c = control.Get();
    CollisionEnemyInfo info;
    info.Enemy = enemy;
    // Velocities are captured now, since the collision may have changed them by the time of the
    // settlement.
    info.EnemyVelocity = enemy->Velocity();
    info.EnemyMass = enemy->Mass();
    info.PlayerVelocity = c ? c->Velocity() : Vec3{0, 0, 0};
    info.PlayerMass = c ? c->Mass() : 0;
    collisionEnemyInfos.emplace(enemy->Id(), info);
}

void Player::OnTriggerExitPart(ManPart&, engine::Collider&) {}

void Player::OnHitGround(ManPart& part, const engine::Collision&) {
    // Only the two leg parts make footsteps; other parts hitting the ground stay silent.
    if (part.Type() != ManPart::PartType::LegL && part.Type() != ManPart::PartType::LegR) return;
    if (Level* l = level.Get()) l->PlayPlayerSound(SE::TackleFootstep, soundName, Position());
}

}  // namespace game
