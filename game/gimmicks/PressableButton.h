#pragma once
// A floor button pressed by weight: it sits on the object of a trigger box over its pad and is
// down while the bodies in that box weigh at least pressMass. Going down and coming up it tells
// its authored listeners (doors open, movers start, bombs arm), and its pad sinks by travel so
// the press shows.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"
#include "game/gimmicks/BodiesInVolume.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace engine {
class Transform;
}

namespace game {

/// Pressed while enough weight stands in its trigger.
class PressableButton final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(PressableButton)
public:
    /// Mass of the bodies in the trigger that holds it down, kilograms.
    float pressMass = 2.0f;
    /// Seconds it stays down after the weight has gone.
    float releaseDelay = 0.3f;
    /// Once pressed it stays down for good.
    bool latch = false;
    /// The pad that sinks while pressed (optional).
    engine::Ref<engine::Transform> pad;
    /// How far the pad sinks, metres.
    float travel = 0.06f;
    /// Seconds the pad takes to sink all the way.
    float travelSeconds = 0.12f;
    /// Told when it goes down.
    engine::Signal<> onPressed;
    /// Told when it comes up.
    engine::Signal<> onReleased;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override { inside.Clear(); }

    /// Weigh what stands on it and move the pad, for deltaTime (FixedUpdate does it once per step).
    void Advance(float deltaTime);
    /// Whether it is down.
    bool IsPressed() const { return pressed; }
    /// How far the pad has sunk, 0 to travel.
    float PadDepth() const { return padDepth; }
    /// The bodies in its trigger.
    BodiesInVolume& Inside() { return inside; }

private:
    BodiesInVolume inside;
    bool pressed = false;
    float releaseLeft = 0;
    float padDepth = 0;
    bool padRemembered = false;
    engine::Vec3 padRest{0, 0, 0};  // local
    PhysicsStepGate gate;
};

}  // namespace game
