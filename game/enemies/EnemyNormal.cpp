/*
 * Drives the standard enemy: it watches the player, charges past them, takes hits and goes limp
 * for a while. ManualFixedUpdate is the hub: it updates the target, settles recorded contacts,
 * derives a motion from the state left by both and hands that to the ragdoll controller. Trigger
 * contacts between enemies are only recorded when they happen and are settled in the next step by
 * UpdateAttack, which sends both sides through OnDamage. The target position and the two damage
 * countdowns are the state that ties these methods together.
 */
#include "game/enemies/EnemyNormal.h"

#include "engine/resources/AssetField.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/gimmicks/ObjectMover.h"
#include "game/level/Level.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ManPart.h"
#include "game/player/Player.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;
using Motion = ManControl::Motion;

float EnemyNormal::DamageMotionSettings::CalculateTime(float damage) const {
    // The limits are sorted first because std::clamp needs low <= high, so swapped settings still
    // work. With factor 0.01 and limits 0.2 and 1, a damage of 50 gives 0.5 seconds and 500 gives
    // 1.
    return std::clamp(damageFactor * damage, std::min(timeMin, timeMax), std::max(timeMin, timeMax));
}

void EnemyNormal::Reflect(engine::FieldList& f) {
    f("control", control);
    f("defaultMaterial", defaultMaterial);
    f("flashMaterial", flashMaterial);
    f("cutFaceMaterial", cutFaceMaterial);
    f("deadPartMaterial", deadPartMaterial);
    f("deadPartCutFaceMaterial", deadPartCutFaceMaterial);
    f("eyeLidDefaultMaterial", eyeLidDefaultMaterial);
    f("eyeLidFlashMaterial", eyeLidFlashMaterial);
    f("targetedTimeThreshold", targetedTimeThreshold);
    f("targetOvershootDistance", targetOvershootDistance);
    f("tackleStartPowerDelay", tackleStartPowerDelay);
    f("ignorePhantomBlock", ignorePhantomBlock);
    f("soundName", soundName);
    f("trails", trails);
    f("attackFactor", attackFactor);
    f("damageFactor", damageFactor);
    f("damageInterval", damageInterval);
    f("fallDeathThreshold", fallDeathThreshold);
    f("enableTrackingGroundMove", enableTrackingGroundMove);
    f("waitPlayerAction", waitPlayerAction);
    f("damageMotionSettings", damageMotionSettings);
}

// Until a controller is set, the object's own transform stands in for the body.
Vec3 EnemyNormal::Position() const { return control ? control->Position() : GetTransform()->Position(); }
Vec3 EnemyNormal::ChestPosition() const { return control ? control->ChestPosition() : Position(); }
Vec3 EnemyNormal::Velocity() const { return control ? control->Velocity() : Vec3{0, 0, 0}; }
float EnemyNormal::Mass() const { return control ? control->Mass() : 0; }
Motion EnemyNormal::PrevMotion() const { return control ? control->PrevMotion() : Motion::None; }
Level* EnemyNormal::GetLevel() const { return level.Get(); }

void EnemyNormal::ManualStart(Level& inLevel, std::int32_t id, bool inEnableFriendlyAttack,
                              bool inDisableFriendlyAttackMotionFactor, bool enableCut, std::int32_t inCameraVersion,
                              const ChallengerProfile* /*challengerProfile*/) {
    level = &inLevel;
    SetId(id);
    enableFriendlyAttack = inEnableFriendlyAttack;
    disableFriendlyAttackMotionFactor = inDisableFriendlyAttackMotionFactor;
    cameraVersion = inCameraVersion;
    if (ManControl* c = control.Get()) {
        c->ManualStart(this, enableCut);
        c->SetMaterial(defaultMaterial, cutFaceMaterial, deadPartMaterial, deadPartCutFaceMaterial, flashMaterial,
                       eyeLidDefaultMaterial, eyeLidFlashMaterial);
    }
}

void EnemyNormal::ManualFixedUpdate(float deltaTime, Player* player) {
    ManControl* c = control.Get();
    if (!c) return;
    UpdateTarget(deltaTime, player);
    // Counted down before UpdateAttack, so a hit arriving on the step in which the immunity runs
    // out already counts.
    if (damageIgnoreCountDown > 0) damageIgnoreCountDown -= deltaTime;
    UpdateAttack();
    if (damageMotionCountDown > 0) damageMotionCountDown -= deltaTime;
    // Asked after the attacks are settled, so a hit taken in this step makes the body limp at
    // once.
    const Motion motion = CalcMotion();
    float powerFactor = 1;
    if (motion == Motion::Sprint) {
        tackleStartPowerDelayCount += deltaTime;
        // The power ramps up over the delay: with 0.5 seconds and steps of 0.02 the first step
        // gets 0.04 and the 25th full power. A delay of 0.01 or less means full power immediately,
        // without dividing by a tiny number.
        if (tackleStartPowerDelay > 0.01f)
            powerFactor = std::clamp(tackleStartPowerDelayCount / tackleStartPowerDelay, 0.0f, 1.0f);
    }
    // The previous motion is read before the controller is given the new one, so that a change
    // between them can be seen.
    UpdateTrailsVisible(c->PrevMotion(), motion);
    c->ManualFixedUpdate(deltaTime, motion, CalcLookTargetPos(player), powerFactor);
    if (enableTrackingGroundMove) TrackingGroundMove(deltaTime);
    // Counts unbroken time without ground; a single step on the ground starts it again from zero.
    fallDetectCount = c->IsDetectingGround() ? 0 : fallDetectCount + deltaTime;
    if (fallDetectCount > fallDeathThreshold || c->IsDead()) {
        // Checked before the flag is set, so the death sound plays once although this block runs
        // on every later step.
        if (!IsDead()) PlaySound(SE::Dead);
        SetIsDead(true);
    }
}

void EnemyNormal::ManualUpdate(float deltaTime, engine::Camera* /*mainCamera*/) {
    if (ManControl* c = control.Get()) c->ManualUpdate(deltaTime);
}

Motion EnemyNormal::CalcMotion() {
    if (IsDead() || damageMotionCountDown > 0) return Motion::None;
    return targetPosition ? Motion::Sprint : Motion::Idle;
}

Vec3 EnemyNormal::CalcLookTargetPos(Player* player) {
    if (targetPosition) return *targetPosition;
    return player ? player->Position() : Position() + engine::math::Forward;
}

bool EnemyNormal::IsTargeted(Player* player) {
    // Above this version every enemy counts as targeted, even without a player; UpdateTarget
    // checks for the player itself.
    if (cameraVersion > 13) return true;
    if (!player) return false;
    const Enemy* target = player->TargetEnemy();
    return target && target->Id() == Id();
}

void EnemyNormal::UpdateTarget(float deltaTime, Player* player) {
    if (targetPosition) {
        const Vec3 d = *targetPosition - Position();
        // The targeted time isn't cleared on arrival, so an enemy that is still targeted may
        // charge again on the next step.
        if (std::sqrt(d.x * d.x + d.z * d.z) < 0.5f) targetPosition.reset();
        return;
    }
    if (!IsTargeted(player)) {
        targetedCount = 0;
        return;
    }
    targetedCount += deltaTime;
    // Without a player there is nobody to charge at.
    if (!player || !(targetedCount > targetedTimeThreshold)) return;
    // The targeted time has already been counted, so the charge can start as soon as the player's
    // first input arrives.
    if (waitPlayerAction && !player->HasReceivedInput()) return;
    const Vec3 playerPosition = player->Position();
    const Vec3 d{playerPosition.x - Position().x, 0, playerPosition.z - Position().z};
    const float c = glm::length(d);
    // With the player straight above or below there is no direction to charge in; zero avoids
    // dividing by a vanishing length.
    const Vec3 dir = c > 1e-5f ? d / c : Vec3{0, 0, 0};
    // The charge aims past the player: at a distance of 4 with an overshoot of 2 the target lies 6
    // away on the same line.
    Vec3 target = Position() + dir * (c + targetOvershootDistance);
    target.y = playerPosition.y;
    if (!engine::math::IsFinite(target)) return;
    targetPosition = target;
    PlaySound(SE::TackleStart);
    tackleStartPowerDelayCount = 0;
}

void EnemyNormal::OnDamage(const Vec3& damage) {
    // A non-finite damage would reach every body part as an impulse: it counts as no damage.
    if (!engine::math::IsFinite(damage) || glm::length(damage) == 0 || damageIgnoreCountDown > 0) return;
    const Vec3 D = damage * damageFactor;
    ManControl* c = control.Get();
    if (c && engine::math::IsFinite(D)) c->AddForce(D, engine::Rigidbody::ForceMode::Impulse);
    // The limp time depends on the squared strength: a push of (3, 0, 4) counts as 25, not 5.
    const float t = damageMotionSettings.CalculateTime(glm::dot(D, D));
    if (c) c->EyeShock(t);
    PlaySound(SE::TackleHit);
    damageIgnoreCountDown = damageInterval;
    // A weaker hit never shortens a limp time that is still running.
    damageMotionCountDown = std::max(t, damageMotionCountDown);
    // A short stagger keeps the charge, which resumes once the limp time is over; beyond 0.4
    // seconds the target is given up.
    if (damageMotionCountDown > 0.4f) targetPosition.reset();
    if (flashMaterial && c) c->StartFlash(damageMotionCountDown * 3.0f / 10.0f);
}

void EnemyNormal::OnTriggerEnterPart(ManPart& /*sender*/, engine::Collider& other) {
    if (!enableFriendlyAttack) return;
    Enemy* target = other.GetGameObject()->GetComponentInParent<Enemy>(true);
    if (!target || target == this || target->IsDead() || target->Id() == Id()) return;
    // Several limbs can touch the same enemy before the next step; the first contact's values
    // stand and the rest are ignored.
    if (collisionEnemyInfos.count(target->Id())) return;
    CollisionEnemyInfo info;
    info.Target = target;
    // Velocities are taken at the moment of contact, before the settling pushes change them.
    info.TargetVelocity = target->Velocity();
    info.TargetMass = target->Mass();
    info.SelfVelocity = Velocity();
    info.SelfMass = Mass();
    collisionEnemyInfos.emplace(target->Id(), info);
}

void EnemyNormal::UpdateAttack() {
    if (collisionEnemyInfos.empty()) return;
    // Settle a copy: a hit may end in this enemy's or the target's destruction.
    const auto infos = std::move(collisionEnemyInfos);
    // A moved-from container has no specified content, so it is emptied explicitly. Contacts
    // recorded while settling wait for the next step.
    collisionEnemyInfos.clear();
    for (const auto& [id, info] : infos) {
        Vec3 s = info.SelfVelocity;
        Vec3 v = info.TargetVelocity;
        // Downward speed is turned upward, so a falling body's push lifts the other instead of
        // pressing it into the ground.
        s.y = std::abs(s.y);
        v.y = std::abs(v.y);
        const float a = glm::length(s);
        const float b = glm::length(v);
        // Two bodies at rest trade nothing (the shares would be 0/0).
        if (!(a + b > 0)) continue;
        Enemy* target = info.Target.Get();
        if (!target) continue;
        // Unless the level switches this rule off, only a side that was sprinting deals damage. A
        // zero factor produces a zero push, which OnDamage ignores.
        const float k1 = (disableFriendlyAttackMotionFactor || PrevMotion() == Motion::Sprint) ? 1.0f : 0.0f;
        const float k2 = (disableFriendlyAttackMotionFactor || target->PrevMotion() == Motion::Sprint) ? 1.0f : 0.0f;
        // Read before the target is hit, since that hit may end in its destruction.
        const float targetAttackFactor = target->AttackFactor();
        // The faster side deals the larger share: at speeds 6 and 2 the factors are 20 * 6 / 8 =
        // 15 and 5, so the pushes are 90 and 10 before the target's attack factor.
        target->OnDamage(s * (20 * a / (a + b) * k1));
        OnDamage(v * (20 * b / (a + b) * k2 * targetAttackFactor));
    }
}

void EnemyNormal::TrackingGroundMove(float deltaTime) {
    ManControl* c = control.Get();
    if (!c) return;
    Vec3 sum{0, 0, 0};
    // Carries the body along with moving ground. Each touched ground adds its mover's
    // displacement, so two of them on one mover count twice.
    for (Ground* g : c->CollisionGrounds())
        if (const ObjectMover* mover = g ? g->GetGameObject()->GetComponentInParent<ObjectMover>(true) : nullptr)
            sum += mover->LastMoveVelocity() * deltaTime;
    // Shifts shorter than a millionth of a unit are skipped, so resting on still ground causes no
    // teleport.
    if (!engine::math::IsFinite(sum) || glm::dot(sum, sum) < 1e-12f) return;
    c->Teleport(Position() + sum);
}

void EnemyNormal::OnCollisionEnterPart(ManPart&, const engine::Collision&) {}
void EnemyNormal::OnTriggerExitPart(ManPart&, engine::Collider&) {}

void EnemyNormal::OnHitGround(ManPart& sender, const engine::Collision&) {
    if (sender.Type() == ManPart::PartType::LegL || sender.Type() == ManPart::PartType::LegR)
        PlaySound(SE::TackleFootstep);
}

void EnemyNormal::UpdateTrailsVisible(Motion prevMotion, Motion motion) {
    // Trails are touched only on entering or leaving a sprint; other changes of motion leave them
    // as they are.
    if (prevMotion == motion || (motion != Motion::Sprint && prevMotion != Motion::Sprint)) return;
    for (auto& t : trails)
        if (engine::TrailRenderer* r = t.Get()) r->emitting = motion == Motion::Sprint;
}

void EnemyNormal::PlaySound(SE se) {
    if (Level* l = level.Get()) l->PlayEnemySound(se, soundName, Position());
}

}  // namespace game
