#pragma once
// A water volume. It sits on the object of a trigger box whose top is the water's surface. A body
// inside is lifted in proportion to how deep it is in (a loose crate floats, riding about
// 1 / density of its height under the surface) and slowed by drag; a character's body parts get
// only a little lift and more drag, so a ragdoll wades, heavy and slow, on the bottom.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"
#include "game/gimmicks/BodiesInVolume.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace game {

/// Lifts and drags the bodies in its water volume.
class Buoyancy final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(Buoyancy)
public:
    /// Lift of a body wholly under water, in units of gravity: above 1 it floats.
    float density = 2.0f;
    /// Linear drag per second of a body wholly under water.
    float drag = 2.5f;
    /// Angular drag per second of a body wholly under water.
    float angularDrag = 1.5f;
    /// Lift of a character's body part wholly under water, in units of gravity (below 1: it wades).
    float characterDensity = 0.35f;
    /// Linear drag per second of a character's body part wholly under water.
    float characterDrag = 1.5f;
    /// A body coming in downwards faster than this splashes (onSplash), m/s.
    float splashSpeed = 2.0f;
    /// Told when a body falls into the water.
    engine::Signal<> onSplash;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override { inside.Clear(); }

    /// World height of the surface: the top of the trigger on this object (its own height
    /// without one).
    float SurfaceHeight() const;
    /// Whether a world point is in the water (under the surface, inside the trigger's box).
    bool Contains(const engine::Vec3& worldPoint) const;
    /// Share of a vertical span [bottom, top] under the surface, 0 to 1.
    static float SubmergedFraction(float bottom, float top, float surface);
    /// Lifts and drags the bodies inside for one step of dt seconds.
    void Float(float dt);
    /// The bodies inside.
    BodiesInVolume& Inside() { return inside; }

private:
    const engine::Collider* Trigger() const;
    mutable engine::Ref<engine::Collider> trigger;  // found once, so the step allocates nothing
    BodiesInVolume inside;
    PhysicsStepGate gate;
};

}  // namespace game
