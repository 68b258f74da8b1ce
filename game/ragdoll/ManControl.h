#pragma once
// The interface through which a character (player or enemy) drives its ragdoll. The owner calls
// ManualFixedUpdate once per physics step with a motion, a point to face and a power factor.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Material.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/IManPartEventReceiver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

class SkinData;

/// A ragdoll controller. The base stores its properties and does nothing else.
class ManControl : public engine::Component, public IManPartEventReceiver {
public:
    /// What the body is asked to do.
    enum class Motion : std::int32_t { None = 0, Idle = 1, Sprint = 2, ArcherFire = 3 };
    using MaterialPtr = std::shared_ptr<engine::Material>;

    /// The body has lost what it needs to live.
    virtual bool IsDead() const { return isDead_; }
    /// Position of the body (the hips).
    virtual engine::Vec3 Position() const { return position_; }
    virtual void SetPosition(const engine::Vec3& v) { position_ = v; }
    /// Middle of the trunk.
    virtual engine::Vec3 ChestPosition() const { return chestPosition_; }
    virtual void SetChestPosition(const engine::Vec3& v) { chestPosition_ = v; }
    /// Facing of the trunk.
    virtual engine::Vec3 Forward() const { return forward_; }
    virtual void SetForward(const engine::Vec3& v) { forward_ = v; }
    /// A foot stands on the ground.
    virtual bool IsGrounding() const { return isGrounding_; }
    /// Grounds whose trigger volumes the feet are inside.
    virtual std::vector<Ground*> CollisionGrounds() const { return collisionGrounds_; }
    virtual void SetCollisionGrounds(std::vector<Ground*> v) { collisionGrounds_ = std::move(v); }
    /// Ground was found under the body in the last step.
    virtual bool IsDetectingGround() const { return isDetectingGround_; }
    virtual void SetIsDetectingGround(bool v) { isDetectingGround_ = v; }
    /// Centre of mass of the body.
    virtual engine::Vec3 CenterOfMass() const { return centerOfMass_; }
    virtual void SetCenterOfMass(const engine::Vec3& v) { centerOfMass_ = v; }
    /// Smoothed velocity of the centre of mass.
    virtual engine::Vec3 Velocity() const { return velocity_; }
    virtual void SetVelocity(const engine::Vec3& v) { velocity_ = v; }
    /// Total mass.
    virtual float Mass() const { return mass_; }
    virtual void SetMass(float v) { mass_ = v; }
    /// Kinetic, rotational and potential energy of the body.
    virtual float Energy() const { return energy_; }
    virtual void SetEnergy(float v) { energy_ = v; }
    /// The motion of the previous step.
    virtual Motion PrevMotion() const { return prevMotion_; }
    virtual void SetPrevMotion(Motion v) { prevMotion_ = v; }

    /// Once after the character is created, before the first physics step.
    virtual void ManualStart(IManPartEventReceiver* /*owner*/, bool /*enableCut*/) {}
    /// Once per physics step.
    virtual void ManualFixedUpdate(float /*deltaTime*/, Motion /*motion*/, const engine::Vec3& /*lookTargetPosition*/,
                                   float /*powerFactor*/) {}
    /// Once per rendered frame.
    virtual void ManualUpdate(float /*deltaTime*/) {}
    /// The body's looks; missing ones fall back to the default material.
    virtual void SetMaterial(MaterialPtr /*defaultMaterial*/, MaterialPtr /*cutFaceMaterial*/,
                             MaterialPtr /*deadPartMaterial*/, MaterialPtr /*deadPartCutFaceMaterial*/,
                             MaterialPtr /*flashMaterial*/, MaterialPtr /*eyeLidDefaultMaterial*/,
                             MaterialPtr /*eyeLidFlashMaterial*/) {}
    /// Dress the body in skins, in list order.
    virtual void SetSkins(const std::vector<SkinData>& /*skins*/) {}
    /// Flash every part for seconds.
    virtual void StartFlash(float /*seconds*/) {}
    /// The same force on every part.
    virtual void AddForce(const engine::Vec3& /*force*/, engine::Rigidbody::ForceMode /*mode*/) {}
    /// Move the whole body.
    virtual void Teleport(const engine::Vec3& /*position*/) {}
    /// Show a shock in the eyes for time seconds.
    virtual void EyeShock(float /*time*/) {}

    void OnCollisionEnterPart(ManPart&, const engine::Collision&) override {}
    void OnTriggerEnterPart(ManPart&, engine::Collider&) override {}
    void OnTriggerExitPart(ManPart&, engine::Collider&) override {}
    void OnHitGround(ManPart&, const engine::Collision&) override {}

protected:
    ManControl() = default;

private:
    bool isDead_ = false;
    engine::Vec3 position_{0, 0, 0};
    engine::Vec3 chestPosition_{0, 0, 0};
    engine::Vec3 forward_{0, 0, 1};
    bool isGrounding_ = false;
    std::vector<Ground*> collisionGrounds_;
    bool isDetectingGround_ = false;
    engine::Vec3 centerOfMass_{0, 0, 0};
    engine::Vec3 velocity_{0, 0, 0};
    float mass_ = 0;
    float energy_ = 0;
    Motion prevMotion_ = Motion::None;
};

}  // namespace game
