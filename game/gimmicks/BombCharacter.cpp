/*
 * Runs a bomb made of several pieces, armed by a handler instead of by its own collisions. Start
 * launches the activation delay and switches off contacts among the pieces.
 * TriggerExplosionFromHit passes only after that delay and only once, then hands a countdown to
 * the shared routine, which blinks all the views together and finally calls Explode. Explode may
 * also be reached directly as a handler, and its exploded flag makes the first call the only one
 * that acts.
 */
#include "game/gimmicks/BombCharacter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Template.h"
#include "game/gimmicks/BombCountdown.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/gimmicks/SoundPlayer.h"

namespace game {

void BombCharacter::Reflect(engine::FieldList& f) {
    f("explosionDelay", explosionDelay);
    f("blinkFrequency", blinkFrequency);
    f("maxExplosionForce", maxExplosionForce);
    f("minExplosionForce", minExplosionForce);
    f("explosionRadius", explosionRadius);
    f("activationDelay", activationDelay);
    f("explosionEffect", explosionEffect);
    f("soundPlayer", soundPlayer);
    f("viewsToBlink", viewsToBlink);
    f("monitoredColliders", monitoredColliders);
    f.Handler("TriggerExplosionFromHit", &BombCharacter::TriggerExplosionFromHit);
    f.Handler("Explode", &BombCharacter::Explode);
}

void BombCharacter::Start() {
    StartRoutine(EnableTriggerAfterDelay());
    IgnoreInternalCollisions();
}

engine::Routine BombCharacter::EnableTriggerAfterDelay() {
    if (activationDelay > 0) co_await engine::WaitForSeconds(activationDelay);
    canBeTriggered = true;
}

void BombCharacter::IgnoreInternalCollisions() {
    // Starting j at i + 1 visits each unordered pair once and never pairs an entry with itself:
    // three colliders give (0,1), (0,2) and (1,2). Empty entries are skipped.
    for (size_t i = 0; i < monitoredColliders.size(); ++i)
        for (size_t j = i + 1; j < monitoredColliders.size(); ++j) {
            engine::Collider* a = monitoredColliders[i].Get();
            engine::Collider* b = monitoredColliders[j].Get();
            if (a && b) engine::Physics::IgnoreCollision(*a, *b);
        }
}

void BombCharacter::TriggerExplosionFromHit() {
    // Early hits are discarded rather than queued, and hits during a running countdown do not
    // restart it.
    if (!canBeTriggered || isTriggered) return;
    engine::Log::Info("[BombCharacter] Triggered by Gimmick.OnHitMan");
    StartExplosionCountdown();
}

void BombCharacter::StartExplosionCountdown() {
    // Set before the routine starts, so a further hit is already refused by
    // TriggerExplosionFromHit.
    isTriggered = true;
    BombCountdown c;
    c.delay = explosionDelay;
    c.frequency = blinkFrequency;
    c.setVisible = [this](bool visible) {
        for (auto& r : viewsToBlink)
            if (engine::MeshRenderer* renderer = r.Get()) renderer->SetEnabled(visible);
    };
    c.explode = [this] { Explode(); };
    c.who = "BombCharacter on \"" + GetGameObject()->Name() + "\"";
    c.warned = &warnedBlink;
    c.blinks = &blinkCount;
    StartRoutine(CoBombCountdown(std::move(c)));
}

void BombCharacter::Explode() {
    if (exploded) return;
    // Set before any side effect, so a call that comes back here during the blast returns at once.
    exploded = true;
    isTriggered = true;
    engine::Log::Info("[BombCharacter] 💥 Boom!");
    engine::GameObject* self = GetGameObject();
    const engine::Vec3 position = GetTransform()->Position();
    if (explosionEffect) engine::Instantiate(*explosionEffect, position, engine::math::Identity, nullptr);
    if (SoundPlayer* s = soundPlayer.Get()) s->Play();
    // The object is deactivated before the area damage, so that its own pieces are out of the way
    // of the blast; the position was read beforehand.
    self->SetActive(false);
    GimmickUtilities::ApplyAreaDamage(position, explosionRadius, minExplosionForce, maxExplosionForce);
    engine::Destroy(self);
}

}  // namespace game
