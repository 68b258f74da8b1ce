#pragma once
// A volume with its own gravity: it pulls the bodies inside towards a centre (a negative strength
// drives them out), and may cancel the world's gravity there, so that what comes in floats and
// orbits instead of falling. Sits on the object of a trigger collider, like ForceField.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"
#include "game/gimmicks/BodiesInVolume.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace game {

/// Pulls the bodies inside its trigger towards its centre.
class GravityField final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(GravityField)
public:
    /// Pull towards the centre, m/s^2 (negative pushes away).
    float strength = 9.81f;
    /// The centre, in the object's frame.
    engine::Vec3 center{0, 0, 0};
    /// Within this distance of the centre the pull falls linearly to 0, so bodies settle there
    /// instead of shooting through it, metres.
    float coreRadius = 0.5f;
    /// Take the world's gravity away inside the field.
    bool cancelWorldGravity = true;
    /// Pull characters' body parts too.
    bool affectCharacters = true;
    /// Off: the field does nothing.
    bool active = true;
    /// Told when a body comes into the field.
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
    /// The centre in world space.
    engine::Vec3 WorldCenter() const;
    /// The field's own acceleration (without the cancelled gravity) of a body at a world point.
    engine::Vec3 PullAt(const engine::Vec3& worldPoint) const;
    /// Pulls the bodies inside for one step (FixedUpdate does it once per physics step).
    void Pull();
    /// The bodies inside.
    BodiesInVolume& Inside() { return inside; }

private:
    BodiesInVolume inside;
    PhysicsStepGate gate;
};

}  // namespace game
