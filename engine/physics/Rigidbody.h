#pragma once
// A rigid body: moves its object under forces, gravity and contacts. Its shape is the compound of
// the colliders on its object and on descendants that have no rigid body of their own.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;

namespace physics_detail {
struct BodyRec;
}

class Rigidbody final : public Component {
    ZB_COMPONENT(Rigidbody)
    // First, so that they share a cache line with the settings a step reads (mass, isKinematic,
    // maxAngularVelocity).
    physics_detail::BodyRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;

public:
    /// How AddForce and AddTorque act. Acceleration and VelocityChange ignore mass and inertia;
    /// Force and Acceleration act over the next step, Impulse and VelocityChange at once.
    enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

    /// Mass in kilograms (at least 1e-7).
    float mass = 1.0f;
    /// Linear damping per second: each step velocity *= 1 / (1 + drag * dt).
    float drag = 0.0f;
    /// Angular damping per second, applied like drag.
    float angularDrag = 0.05f;
    /// Whether the world's gravity pulls this body.
    bool useGravity = true;
    /// Kinematic bodies follow their transform and push others without being pushed.
    bool isKinematic = false;
    /// Upper bound of the angular speed in rad/s, enforced after each step.
    float maxAngularVelocity = 7.0f;
    /// Mass-normalised kinetic energy below which the body may fall asleep; 0 never sleeps.
    float sleepThreshold = 0.005f;
    /// Take the centre of mass from the colliders; when false centerOfMass is used.
    bool automaticCenterOfMass = true;
    /// Centre of mass in the object's local frame (rotation only, metres).
    Vec3 centerOfMass{0, 0, 0};
    /// Take the inertia from the colliders; when false inertiaTensor and inertiaTensorRotation are used.
    bool automaticInertiaTensor = true;
    /// Principal moments of inertia, kg m^2.
    Vec3 inertiaTensor{1, 1, 1};
    /// Rotation of the principal axes relative to the object.
    Quat inertiaTensorRotation{1, 0, 0, 0};

    void Reflect(FieldList& f) override;
    void OnEnable() override;
    void OnDisable() override;

    float Mass() const { return mass; }
    void SetMass(float m);
    float Drag() const { return drag; }
    void SetDrag(float d);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float d);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool g);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool k);
    float MaxAngularVelocity() const { return maxAngularVelocity; }
    void SetMaxAngularVelocity(float w);
    float SleepThreshold() const { return sleepThreshold; }
    void SetSleepThreshold(float e);

    /// Velocity of the centre of mass, world space, m/s.
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    /// Angular velocity, world space, rad/s.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    /// Centre of mass in the object's local frame (computed or set).
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    /// Back to the centre of mass of the colliders.
    void ResetCenterOfMass();
    /// Centre of mass in world space.
    Vec3 WorldCenterOfMass() const;
    /// Principal moments of inertia (computed or set).
    Vec3 InertiaTensor() const;
    void SetInertiaTensor(const Vec3& principal);
    /// Rotation of the principal axes relative to the object.
    Quat InertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quat& r);
    /// Back to the inertia of the colliders.
    void ResetInertiaTensor();

    /// Position and rotation of the object as the physics world holds it.
    Vec3 Position() const;
    Quat Rotation() const;
    /// Velocity of the body at a world point.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;
    /// Starts loading this body's state into the cache, for callers about to read many bodies;
    /// changes nothing. In stages, each reading what the one before loads: kPrefetchStages of
    /// them (this component, its world record, the Bullet body). Give every body stage k before
    /// any stage k + 1, so that no stage waits on a miss of its own.
    static constexpr int kPrefetchStages = 3;
    void Prefetch(int stage) const;

    /// Add a force (world space) at the centre of mass.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Add a force at a world point: it pushes the centre and turns the body.
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// Add a torque (world space).
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Keep the body awake for now.
    void WakeUp();
    /// Put the body to sleep until something touches it.
    void Sleep();
    bool IsSleeping() const;

    /// The world's record of this body, null while outside a world (engine internal).
    physics_detail::BodyRec* Rec() const { return rec_; }

private:
    friend class PhysicsWorld;
    friend struct physics_detail::BodyRec;
    void Changed();  // authored setting changed: rebuild before the next step
    // Kept while the body is out of the world (before it enters, while inactive).
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
