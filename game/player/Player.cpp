// The player's life cycle as the level drives it: start, the per-step drive of the ragdoll, damage
// taken, death and the part events. Steering (the heading laws, aim assistance, quick turns) and
// the contact settlement and thrust are added beside this.
#include "game/player/Player.h"

#include "engine/core/GameObject.h"
#include "engine/resources/AssetField.h"
#include "game/enemies/Enemy.h"
#include "game/level/Level.h"
#include "game/ragdoll/ManPart.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;
using Motion = ManControl::Motion;

float Player::DamageMotionSettings::CalculateTime(float damage) const {
    return std::clamp(damageFactor * damage, std::min(timeMin, timeMax), std::max(timeMin, timeMax));
}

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
}

Vec3 Player::Position() const { return control ? control->Position() : GetTransform()->Position(); }
Enemy* Player::TargetEnemy() const { return targetEnemy.Get(); }
bool Player::IsQuickTurning() const { return quickTurnTarget.Get() != nullptr; }
Level* Player::GetLevel() const { return level.Get(); }

void Player::ManualStart(Level& inLevel, const CameraSettings& inCameraSettings, Enemies& /*enemies*/, bool enableCut,
                         const std::vector<SkinData>& skins) {
    level = &inLevel;
    cameraSettings = inCameraSettings;
    collisionEnemyInfos.clear();
    if (ManControl* c = control.Get()) {
        c->ManualStart(this, enableCut);
        c->SetMaterial(defaultMaterial, cutFaceMaterial, deadPartMaterial, deadPartCutFaceMaterial, flashMaterial,
                       eyeLidDefaultMaterial, eyeLidFlashMaterial);
        c->SetSkins(skins);
        forward = engine::math::HorizontalDirection(c->Forward());
        bodyForwardFilter = LowPassFilter3(30, c->Forward());
        denoisedBodyForward = c->Forward();
    }
}

void Player::ManualFixedUpdate(float deltaTime, bool pointerDown, const engine::Vec2& pointer,
                               float /*pointerSensitivityX*/, Enemies& /*enemies*/, engine::Camera* /*mainCamera*/) {
    ManControl* c = control.Get();
    if (!c) return;
    denoisedBodyForward = bodyForwardFilter.Update(c->Forward());
    if (pointerDown && !prevPointerDown && !isDead && !(damageMotionCountDown > 0)) {
        if (Level* l = level.Get()) l->PlayPlayerSound(SE::TackleStart, soundName, Position());
        hasReceivedInput = true;
    }
    if (damageIgnoreCountDown > 0) damageIgnoreCountDown -= deltaTime;

    Motion motion = pointerDown ? Motion::Sprint : Motion::Idle;
    if (damageMotionCountDown > 0) {
        motion = Motion::None;
        damageMotionCountDown -= deltaTime;
    }
    if (isDead) motion = Motion::None;
    UpdateTrailsVisible(c->PrevMotion(), motion);
    c->ManualFixedUpdate(deltaTime, motion, Position() + forward, 1.0f);
    UpdateDead(deltaTime);
    prevPointerDown = pointerDown;
    prevPointer = pointer;
}

void Player::ManualUpdate(float deltaTime, Enemies& /*enemies*/, TargetCursor* /*targetCursor*/) {
    if (ManControl* c = control.Get()) c->ManualUpdate(deltaTime);
    prevUpdatePointerDeltaSum = pointerDeltaSum;
}

void Player::OnDamage(const Vec3& damage) {
    // A non-finite damage would reach every body part as an impulse; it counts as no damage.
    if (!engine::math::IsFinite(damage) || glm::length(damage) == 0 || damageIgnoreCountDown > 0) return;
    ManControl* c = control.Get();
    if (c) c->AddForce(damage, engine::Rigidbody::ForceMode::Impulse);
    if (Level* l = level.Get()) l->PlayPlayerSound(SE::TackleHit, soundName, Position());
    damageIgnoreCountDown = damageInterval;
    const float sq = glm::dot(damage, damage);
    const float t = damageMotionSettings.CalculateTime(sq);
    damageMotionCountDown = std::max(damageMotionCountDown, t);
    PlayVibration(cameraSettings.DamageVibration(), damageMotionSettings.CalculateRatio(t));
    if (flashMaterial && c) c->StartFlash(0.3f * damageMotionCountDown);
}

void Player::PlayVibration(const CameraVibrationSettings& settings, float ratio) {
    if (!settings.Enable()) return;
    if (Level* l = level.Get()) l->PlayCameraVibration(settings.SizeAt(ratio), settings.TimeAt(ratio));
}

void Player::ApplySkin(const std::vector<SkinData>& /*skins*/) {}

void Player::UpdateTrailsVisible(Motion prevMotion, Motion motion) {
    if (prevMotion == motion) return;
    if (motion == Motion::Sprint || prevMotion == Motion::Sprint)
        for (auto& t : trails)
            if (engine::TrailRenderer* r = t.Get()) r->emitting = motion == Motion::Sprint;
}

void Player::UpdateDead(float deltaTime) {
    if (isDead) return;
    ManControl* c = control.Get();
    if (!c) return;
    fallDetectCount = c->IsDetectingGround() ? 0 : fallDetectCount + deltaTime;
    if (fallDetectCount > fallDeathThreshold || c->IsDead()) {
        if (Level* l = level.Get()) l->PlayPlayerSound(SE::Dead, soundName, Position());
        isDead = true;
    }
}

void Player::OnCollisionEnterPart(ManPart&, const engine::Collision&) {}

void Player::OnTriggerEnterPart(ManPart&, engine::Collider& collider) {
    Enemy* enemy = collider.GetGameObject()->GetComponentInParent<Enemy>(true);
    if (!enemy || enemy->IsDead() || collisionEnemyInfos.count(enemy->Id())) return;
    ManControl* c = control.Get();
    CollisionEnemyInfo info;
    info.Enemy = enemy;
    info.EnemyVelocity = enemy->Velocity();
    info.EnemyMass = enemy->Mass();
    info.PlayerVelocity = c ? c->Velocity() : Vec3{0, 0, 0};
    info.PlayerMass = c ? c->Mass() : 0;
    collisionEnemyInfos.emplace(enemy->Id(), info);
}

void Player::OnTriggerExitPart(ManPart&, engine::Collider&) {}

void Player::OnHitGround(ManPart& part, const engine::Collision&) {
    if (part.Type() != ManPart::PartType::LegL && part.Type() != ManPart::PartType::LegR) return;
    if (Level* l = level.Get()) l->PlayPlayerSound(SE::TackleFootstep, soundName, Position());
}

}  // namespace game
