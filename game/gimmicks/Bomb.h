#pragma once
// A bomb that any collision arms once its activation delay has passed: it blinks for
// explosionDelay seconds of game time and then blows up, pushing and hurting everything within
// explosionRadius through area damage. Its timing runs as routines of its own object.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/physics/ICollisionReceiver.h"

#include <memory>

namespace engine {
class MeshRenderer;
class Template;
}  // namespace engine

namespace game {

class SoundPlayer;

/// A bomb armed by any collision.
class Bomb final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(Bomb)
public:
    /// Length of the blinking countdown, seconds.
    float explosionDelay = 3;
    /// Renderer toggles per second.
    float blinkFrequency = 5;
    /// Power at the centre of the explosion.
    float maxExplosionForce = 500;
    /// Power at the edge of the explosion radius.
    float minExplosionForce = 100;
    /// Radius of the area damage, metres.
    float explosionRadius = 5;
    /// Seconds after creation during which collisions do not arm the bomb.
    float activationDelay = 1;
    /// Effect made at the explosion (under the level), or none.
    std::shared_ptr<engine::Template> explosionEffect;
    /// Played on explosion, or none.
    engine::Ref<SoundPlayer> soundPlayer;

    /// Authored fields and the handlers "Arm" and "Explode".
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Takes its renderer and starts the activation delay.
    void Start() override;
    /// Any collision arms the bomb once the delay has passed.
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Waits activationDelay seconds of game time, then lets collisions arm the bomb.
    engine::Routine EnableTriggerAfterDelay();
    /// Starts the blinking countdown (marking the bomb triggered at once), ending in Explode.
    void StartExplosionCountdown();
    /// Arms the bomb from an authored event (a button), without waiting for the activation delay;
    /// a bomb already counting goes on counting.
    void Arm();
    /// Effect, sound, area damage, removal; a second call does nothing.
    void Explode();

    /// The renderer blinked during the countdown.
    engine::MeshRenderer* BombRenderer() const;
    /// The countdown has started.
    bool IsTriggered() const { return isTriggered; }
    /// The activation delay has passed.
    bool CanBeTriggered() const { return canBeTriggered; }
    /// Explode ran.
    bool HasExploded() const { return exploded; }
    /// Renderer toggles made by the countdown so far.
    int BlinkCount() const { return blinkCount; }

private:
    engine::Routine CoExplosionCountdown();

    engine::Ref<engine::MeshRenderer> bombRenderer;
    bool isTriggered = false;
    bool canBeTriggered = false;
    bool exploded = false;
    int blinkCount = 0;
    bool warnedBlink = false;
    bool warnedRenderer = false;
};

}  // namespace game
