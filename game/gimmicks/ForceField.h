#pragma once
// A volume that pushes what is inside it: a wind tunnel, an updraft, a conveyor. It sits on the
// object of a trigger collider and accelerates every dynamic body whose solid colliders overlap
// that trigger, the same for heavy and light bodies.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"
#include "game/gimmicks/BodiesInVolume.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace game {

/// Accelerates the bodies inside its trigger along one direction.
class ForceField final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(ForceField)
public:
    /// Acceleration given to every body inside, m/s^2 (in the object's frame with localSpace).
    engine::Vec3 acceleration{0, 0, 8};
    /// Turn acceleration with the object (a rotating fan) rather than keep it in world axes.
    bool localSpace = true;
    /// Push characters' body parts too (off: only loose objects).
    bool affectCharacters = true;
    /// Off: the field pushes nothing (the On and Off handlers switch it).
    bool active = true;
    /// Told when a body comes into the field (a whoosh).
    engine::Signal<> onEnter;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override { inside.Clear(); }

    /// Switch the field on.
    void On() { active = true; }
    /// Switch the field off.
    void Off() { active = false; }
    /// Switch it over.
    void Toggle() { active = !active; }
    /// The acceleration in world axes now.
    engine::Vec3 WorldAcceleration() const;
    /// Pushes the bodies inside for one step (FixedUpdate does it once per physics step).
    void Push();
    /// The bodies inside.
    BodiesInVolume& Inside() { return inside; }

private:
    BodiesInVolume inside;
    PhysicsStepGate gate;
};

}  // namespace game
