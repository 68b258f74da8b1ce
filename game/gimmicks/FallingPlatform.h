#pragma once
// A platform that gives way: a moment after a character steps on it, it shakes, drops under
// gravity, and some seconds later is back where it was. It sits on an object with a kinematic
// rigid body, its solid collider and a Ground marker.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace game {

/// Drops fallDelay seconds after it is stepped on and comes back returnDelay seconds later.
class FallingPlatform final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(FallingPlatform)
public:
    /// What the platform is doing.
    enum class State { Resting = 0, Shaking = 1, Falling = 2 };

    /// Seconds from the first step on it to the drop (it shakes meanwhile).
    float fallDelay = 0.6f;
    /// Seconds from the drop until it is back in place.
    float returnDelay = 3.0f;
    /// How far it shakes either way while it waits to drop, metres.
    float shakeAmplitude = 0.04f;
    /// Only characters set it off (off: any moving body does).
    bool charactersOnly = true;
    /// Told when it is set off.
    engine::Signal<> onShake;
    /// Told when it drops.
    engine::Signal<> onFall;
    /// Told when it is back in place.
    engine::Signal<> onReturn;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Set it off now, as a step on it would (ignored unless it rests).
    void Trigger();
    /// Advance its countdowns by deltaTime (FixedUpdate does this once per physics step).
    void Advance(float deltaTime);
    /// What it is doing now.
    State CurrentState() const { return state; }

private:
    void Remember();
    void PutBack();

    State state = State::Resting;
    float countdown = 0;
    float shakeTime = 0;
    bool remembered = false;
    engine::Vec3 restPosition{0, 0, 0};  // local
    engine::Quat restRotation{1, 0, 0, 0};
    PhysicsStepGate gate;
};

}  // namespace game
