#pragma once
// A bomb of several pieces (a character-shaped bomb) armed when a ragdoll touches it through its
// gimmick's hit event: "TriggerExplosionFromHit" is the handler its Gimmick's onHit names. Its
// pieces never collide with each other, and it has no collision hook of its own.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <memory>
#include <vector>

namespace engine {
class Collider;
class MeshRenderer;
class Template;
}  // namespace engine

namespace game {

class SoundPlayer;

/// A many-piece bomb armed through a gimmick hit.
class BombCharacter final : public engine::Component {
    ZB_COMPONENT(BombCharacter)
public:
    /// Length of the blinking countdown, seconds.
    float explosionDelay = 3;
    /// Renderer toggles per second.
    float blinkFrequency = 5;
    /// Power at the centre of the explosion.
    float maxExplosionForce = 2000;
    /// Power at the radius.
    float minExplosionForce = 100;
    /// Radius of the area damage, metres.
    float explosionRadius = 5;
    /// Seconds after creation before it can be armed.
    float activationDelay = 0.4f;
    /// Effect made at the explosion (at the scene root), or none.
    std::shared_ptr<engine::Template> explosionEffect;
    /// Played on explosion, or none.
    engine::Ref<SoundPlayer> soundPlayer;
    /// Renderers blinked together during the countdown (missing ones are skipped).
    std::vector<engine::Ref<engine::MeshRenderer>> viewsToBlink;
    /// The bomb's own colliders; no two of them ever collide.
    std::vector<engine::Ref<engine::Collider>> monitoredColliders;

    /// Authored fields and the handlers "TriggerExplosionFromHit" and "Explode".
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Starts the activation delay and turns off collisions between its own pieces.
    void Start() override;

    /// Waits activationDelay seconds of game time, then lets a hit arm the bomb.
    engine::Routine EnableTriggerAfterDelay();
    /// Turns off collisions between every pair of monitoredColliders.
    void IgnoreInternalCollisions();
    /// Arms the bomb once the delay has passed (the handler for a gimmick's onHit).
    void TriggerExplosionFromHit();
    /// Starts the blinking countdown over viewsToBlink, ending in Explode.
    void StartExplosionCountdown();
    /// Effect, log line, sound, area damage, removal; a second call does nothing.
    void Explode();

    /// The countdown has started.
    bool IsTriggered() const { return isTriggered; }
    /// The activation delay has passed.
    bool CanBeTriggered() const { return canBeTriggered; }
    /// Explode ran.
    bool HasExploded() const { return exploded; }
    /// Renderer toggles made by the countdown so far.
    int BlinkCount() const { return blinkCount; }

private:
    bool isTriggered = false;
    bool canBeTriggered = false;
    bool exploded = false;
    int blinkCount = 0;
    bool warnedBlink = false;
};

}  // namespace game
