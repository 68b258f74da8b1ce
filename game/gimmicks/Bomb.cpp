/*
 * Runs a bomb from spawn to removal. Start launches a routine that opens the collision gate after
 * activationDelay; a collision, or the Arm handler, then begins one blinking countdown, which ends
 * by calling Explode through a callback. The flags isTriggered, canBeTriggered and exploded are
 * shared by all these paths and keep both the countdown and the blast from happening twice.
 * Explode can also be called directly, with no countdown before it.
 */
#include "game/gimmicks/Bomb.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Template.h"
#include "game/gimmicks/BombCountdown.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/gimmicks/SoundPlayer.h"
#include "game/level/Level.h"

namespace game {

void Bomb::Reflect(engine::FieldList& f) {
    f("explosionDelay", explosionDelay);
    f("blinkFrequency", blinkFrequency);
    f("maxExplosionForce", maxExplosionForce);
    f("minExplosionForce", minExplosionForce);
    f("explosionRadius", explosionRadius);
    f("activationDelay", activationDelay);
    f("explosionEffect", explosionEffect);
    f("soundPlayer", soundPlayer);
    f.Handler("Arm", &Bomb::Arm);
    f.Handler("Explode", &Bomb::Explode);
}

void Bomb::Start() {
    bombRenderer.Reset(GetGameObject()->GetComponent<engine::MeshRenderer>());
    StartRoutine(EnableTriggerAfterDelay());
}

engine::MeshRenderer* Bomb::BombRenderer() const { return bombRenderer.Get(); }

engine::Routine Bomb::EnableTriggerAfterDelay() {
    // A delay of zero or less skips the wait, so the gate opens without suspending the routine.
    if (activationDelay > 0) co_await engine::WaitForSeconds(activationDelay);
    canBeTriggered = true;
}

void Bomb::OnCollisionEnter(const engine::Collision& /*collision*/) {
    // A touch during the activation delay is dropped, not remembered: the bomb needs a new
    // collision afterwards.
    if (!isTriggered && canBeTriggered) StartExplosionCountdown();
}

void Bomb::Arm() {
    if (!isTriggered && !exploded) StartExplosionCountdown();
}

void Bomb::StartExplosionCountdown() {
    // Marked before the routine runs, so that a second touch in the same frame starts nothing.
    isTriggered = true;
    engine::MeshRenderer* renderer = bombRenderer.Get();
    if (!renderer && !warnedRenderer) {
        engine::Log::Warning("Bomb on \"" + GetGameObject()->Name() + "\": no renderer of its own; it counts down unseen");
        warnedRenderer = true;
    }
    BombCountdown c;
    c.delay = explosionDelay;
    c.frequency = blinkFrequency;
    // The renderer is looked up at each toggle, so when there is none the toggle is skipped and
    // the countdown still reaches Explode.
    c.setVisible = [this](bool visible) {
        if (engine::MeshRenderer* r = bombRenderer.Get()) r->SetEnabled(visible);
    };
    c.explode = [this] { Explode(); };
    c.who = "Bomb on \"" + GetGameObject()->Name() + "\"";
    // The routine writes through these pointers into the bomb's own fields, and the callbacks
    // capture this, so it must not outlive the component.
    c.warned = &warnedBlink;
    c.blinks = &blinkCount;
    StartRoutine(CoBombCountdown(std::move(c)));
}

void Bomb::Explode() {
    if (exploded) return;
    exploded = true;
    // Also set here for a direct Explode, so that neither a collision nor Arm can start a
    // countdown afterwards.
    isTriggered = true;
    engine::GameObject* self = GetGameObject();
    const engine::Vec3 position = GetTransform()->Position();
    if (explosionEffect)
        if (Level* level = self->GetComponentInParent<Level>())
            engine::Instantiate(*explosionEffect, position, engine::math::Identity, level->GetTransform());
    if (SoundPlayer* s = soundPlayer.Get()) s->Play();
    // Out of the world first, so that the blast pushes only what is around the bomb.
    self->SetActive(false);
    GimmickUtilities::ApplyAreaDamage(position, explosionRadius, minExplosionForce, maxExplosionForce);
    engine::Destroy(self);
}

}  // namespace game
