#include "game/enemies/EnemyNormal.h"

#include "engine/resources/AssetField.h"
#include "game/level/Level.h"
#include "game/player/Player.h"

#include <algorithm>

namespace game {

using engine::Vec3;
using Motion = ManControl::Motion;

float EnemyNormal::DamageMotionSettings::CalculateTime(float damage) const {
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

Vec3 EnemyNormal::Position() const { return control ? control->Position() : GetTransform()->Position(); }
Vec3 EnemyNormal::ChestPosition() const { return control ? control->ChestPosition() : Position(); }
Vec3 EnemyNormal::Velocity() const { return control ? control->Velocity() : Vec3{0, 0, 0}; }
float EnemyNormal::Mass() const { return control ? control->Mass() : 0; }
Motion EnemyNormal::PrevMotion() const { return control ? control->PrevMotion() : Motion::None; }
Level* EnemyNormal::GetLevel() const { return level.Get(); }

void EnemyNormal::ManualStart(Level&, std::int32_t, bool, bool, bool, std::int32_t, const ChallengerProfile*) {}
void EnemyNormal::ManualFixedUpdate(float, Player*) {}
void EnemyNormal::ManualUpdate(float, engine::Camera*) {}
void EnemyNormal::OnDamage(const Vec3&) {}
void EnemyNormal::OnCollisionEnterPart(ManPart&, const engine::Collision&) {}
void EnemyNormal::OnTriggerEnterPart(ManPart&, engine::Collider&) {}
void EnemyNormal::OnTriggerExitPart(ManPart&, engine::Collider&) {}
void EnemyNormal::OnHitGround(ManPart&, const engine::Collision&) {}
bool EnemyNormal::IsTargeted(Player*) { return false; }
void EnemyNormal::UpdateTarget(float, Player*) {}
Vec3 EnemyNormal::CalcLookTargetPos(Player* player) { return player ? player->Position() : Position(); }
Motion EnemyNormal::CalcMotion() { return Motion::Idle; }

}  // namespace game
