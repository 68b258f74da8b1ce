/*
 * Holds a body's authored settings and start velocities and passes them on to the Bullet body that
 * the physics world keeps for it. Setters refuse non-finite values before storing anything;
 * changes to mass, kinematic state, centre or inertia then go through Changed, while velocities
 * and the sleep threshold act on a live body directly. Getters prefer the Bullet body or the
 * world's record and fall back to the fields or the transform. Force calls and mass-property reads
 * call Sync on the world before they use rec_, and that order must be kept.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <cmath>

namespace engine {
using namespace physics_detail;

namespace {

// True means the value was bad and has been logged, so the caller must return without storing it.
bool Refuse(const Rigidbody& rb, const char* what, const Vec3& v) {
    if (math::IsFinite(v)) return false;
    Log::ErrorF("Rigidbody.{} on \"{}\": non-finite value ({}, {}, {}) refused", what, rb.GetGameObject()->Name(), v.x,
                v.y, v.z);
    return true;
}

bool Refuse(const Rigidbody& rb, const char* what, float v) {
    if (std::isfinite(v)) return false;
    Log::ErrorF("Rigidbody.{} on \"{}\": non-finite value {} refused", what, rb.GetGameObject()->Name(), v);
    return true;
}

// Null both when there is no record and when the record has no body, so callers need only one
// test.
btRigidBody* Live(const BodyRec* r) { return r && r->body ? r->body.get() : nullptr; }

}  // namespace

void Rigidbody::Reflect(FieldList& f) {
    f("mass", mass);
    f("drag", drag);
    f("angularDrag", angularDrag);
    f("useGravity", useGravity);
    f("isKinematic", isKinematic);
    f("maxAngularVelocity", maxAngularVelocity);
    f("sleepThreshold", sleepThreshold);
    f("automaticCenterOfMass", automaticCenterOfMass);
    f("centerOfMass", centerOfMass);
    f("automaticInertiaTensor", automaticInertiaTensor);
    f("inertiaTensor", inertiaTensor);
    f("inertiaTensorRotation", inertiaTensorRotation);
}

void Rigidbody::OnEnable() {
    if (Scene* s = GetGameObject()->GetScene()) PhysicsWorld::Of(*s).AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

// Does nothing outside a world; the fields alone then carry the setting.
void Rigidbody::Changed() {
    if (world_) world_->BodyChanged(*this);
}

void Rigidbody::SetMass(float m) {
    if (Refuse(*this, "mass", m)) return;
    // A NaN would compare false here and be stored, which is why Refuse comes first.
    if (m < 1e-7f) {
        Log::WarningF("Rigidbody.mass on \"{}\": {} is too small; using 1e-7", GetGameObject()->Name(), m);
        m = 1e-7f;
    }
    mass = m;
    Changed();
}

// Stored without a call to Changed, unlike the mass; negative values become 0.
void Rigidbody::SetDrag(float d) {
    if (!Refuse(*this, "drag", d)) drag = std::max(0.0f, d);
}

void Rigidbody::SetAngularDrag(float d) {
    if (!Refuse(*this, "angularDrag", d)) angularDrag = std::max(0.0f, d);
}

void Rigidbody::SetUseGravity(bool g) {
    useGravity = g;
    // A sleeping body is not moved by the step, so without this it would hang in place after
    // gravity is switched on.
    if (btRigidBody* b = Live(rec_)) b->activate(true);
}

void Rigidbody::SetIsKinematic(bool k) {
    if (isKinematic == k) return;
    isKinematic = k;
    Changed();
}

void Rigidbody::SetMaxAngularVelocity(float w) {
    if (!Refuse(*this, "maxAngularVelocity", w)) maxAngularVelocity = std::max(0.0f, w);
}

void Rigidbody::SetSleepThreshold(float e) {
    if (Refuse(*this, "sleepThreshold", e)) return;
    sleepThreshold = std::max(0.0f, e);
    if (!rec_ || !rec_->body) return;
    btRigidBody* b = rec_->body.get();
    if (isKinematic || sleepThreshold <= 0) {
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Energy per unit of mass is e = v^2 / 2, so v = sqrt(2e): the default 0.005 gives 0.1,
        // used both as m/s and as rad/s.
        btScalar v = std::sqrt(btScalar(2) * sleepThreshold);
        b->setSleepingThresholds(v, v);
        // Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION, so the change is
        // forced. Testing for that state first keeps a sleeping body asleep.
        if (b->getActivationState() == DISABLE_DEACTIVATION) b->forceActivationState(ACTIVE_TAG);
    }
}

Vec3 Rigidbody::Velocity() const {
    if (btRigidBody* b = Live(rec_)) return FromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (Refuse(*this, "velocity", v)) return;
    // Written even when a body is live, though Velocity reads this copy only when there is none.
    velocity_ = v;
    if (btRigidBody* b = Live(rec_)) {
        b->setLinearVelocity(ToBt(v));
        b->activate(true);
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    if (btRigidBody* b = Live(rec_)) return FromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (Refuse(*this, "angularVelocity", w)) return;
    angularVelocity_ = w;
    if (btRigidBody* b = Live(rec_)) {
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    }
}

namespace {
void SyncWorld(PhysicsWorld* w) {
    if (w) w->Sync();
}
}  // namespace

Vec3 Rigidbody::CenterOfMass() const {
    SyncWorld(world_);
    // Without a record this is the authored field, even while automaticCenterOfMass is true.
    return rec_ ? rec_->com : centerOfMass;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (Refuse(*this, "centerOfMass", local)) return;
    centerOfMass = local;
    automaticCenterOfMass = false;
    Changed();
}

void Rigidbody::ResetCenterOfMass() {
    automaticCenterOfMass = true;
    Changed();
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    SyncWorld(world_);
    if (btRigidBody* b = Live(rec_); b && rec_->inWorld) return FromBt(b->getCenterOfMassPosition());
    // Scale is left out because the local centre is in metres. An object at (0, 2, 0) turned 90
    // degrees about z, with local centre (1, 0, 0), gives (0, 3, 0).
    return GetTransform()->Position() + GetTransform()->Rotation() * CenterOfMass();
}

Vec3 Rigidbody::InertiaTensor() const {
    SyncWorld(world_);
    return rec_ ? rec_->principal : inertiaTensor;
}

void Rigidbody::SetInertiaTensor(const Vec3& principal) {
    if (Refuse(*this, "inertiaTensor", principal)) return;
    inertiaTensor = principal;
    // One flag covers both the moments and their rotation, so setting either one also puts the
    // stored value of the other into use.
    automaticInertiaTensor = false;
    Changed();
}

Quat Rigidbody::InertiaTensorRotation() const {
    SyncWorld(world_);
    return rec_ ? rec_->principalRotation : inertiaTensorRotation;
}

void Rigidbody::SetInertiaTensorRotation(const Quat& r) {
    float len = glm::length(r);
    // A NaN or infinite component shows up in the length, and a length near zero could not be
    // divided by below. A quaternion with only w = 2 passes and is stored with w = 1.
    if (!std::isfinite(len) || len < 1e-6f) {
        Log::ErrorF("Rigidbody.inertiaTensorRotation on \"{}\": ({}, {}, {}, {}) is not a rotation; refused",
                    GetGameObject()->Name(), r.x, r.y, r.z, r.w);
        return;
    }
    inertiaTensorRotation = r / len;
    automaticInertiaTensor = false;
    Changed();
}

void Rigidbody::ResetInertiaTensor() {
    automaticInertiaTensor = true;
    Changed();
}

// Position and Rotation are the origin and the basis of body * comLocal^-1, each computed alone
// with the very operations of the whole product (controllers read them often).
Vec3 Rigidbody::Position() const {
    if (btRigidBody* b = Live(rec_); b && rec_->inWorld) {
        // The transpose inverts the rotation, since the basis is orthonormal, and the inverse's
        // origin is that transpose times the negated centre. With no rotation, a centre of (0, 1,
        // 0) and a body at (5, 3, 0), the object is at (5, 2, 0). No Sync is made here, unlike in
        // WorldCenterOfMass.
        const btMatrix3x3 inv = rec_->comLocal.getBasis().transpose();
        return FromBt(b->getWorldTransform()(inv * -rec_->comLocal.getOrigin()));
    }
    return GetTransform()->Position();
}

Quat Rigidbody::Rotation() const {
    if (btRigidBody* b = Live(rec_); b && rec_->inWorld) {
        const btMatrix3x3 basis = b->getWorldTransform().getBasis() * rec_->comLocal.getBasis().transpose();
        btQuaternion q;
        basis.getRotation(q);
        return glm::normalize(FromBt(q));
    }
    return GetTransform()->Rotation();
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    SyncWorld(world_);
    // Bullet wants the offset from the centre of mass. A spin of 2 rad/s about z adds (0, 2, 0) at
    // a point 1 m along x.
    if (btRigidBody* b = Live(rec_))
        return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
    // Without a body the turning is taken about the object's origin, not its centre of mass.
    return velocity_ + glm::cross(angularVelocity_, worldPoint - GetTransform()->Position());
}

void Rigidbody::Prefetch(int stage) const {
    // Only the leading members of this component and of its record are read by a step (they are
    // laid out for it); most of the Bullet body is.
    if (stage == 0) {
        // The span runs from the first named member to the last, so moving or adding members
        // between them changes what is loaded.
        PrefetchSpan(rec_, maxAngularVelocity);
        return;
    }
    const btRigidBody* b = Live(rec_);
    if (!b) return;
    if (stage == 1) {
        PrefetchSpan(*rec_, rec_->objectRec);
        return;
    }
    // From the pose to the accumulated torque: what follows is the solver's and the constraints'.
    PrefetchSpan(*b, b->getTotalTorque());
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (Refuse(*this, "AddForce", force)) return;
    SyncWorld(world_);
    // Fetched after SyncWorld, so that the pointer is the one the record holds once the world has
    // synced.
    btRigidBody* b = Live(rec_);
    if (!b || isKinematic) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Scaling by mass cancels Bullet's division by it: 3 m/s^2 on 2 kg becomes a force of 6.
        // The floor matters because the mass field is public and can be set without SetMass.
        case ForceMode::Acceleration: b->applyCentralForce(f * btScalar(std::max(mass, 1e-7f))); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
    }
    b->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (Refuse(*this, "AddForceAtPosition", force) || Refuse(*this, "AddForceAtPosition", worldPoint)) return;
    SyncWorld(world_);
    btRigidBody* b = Live(rec_);
    if (!b || isKinematic) return;
    btVector3 f = ToBt(force);
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    btScalar m = btScalar(std::max(mass, 1e-7f));
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * m, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // The centre's velocity changes by exactly the given vector, but the spin gained still
        // depends on the inertia and on rel.
        case ForceMode::VelocityChange: b->applyImpulse(f * m, rel); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (Refuse(*this, "AddTorque", torque)) return;
    SyncWorld(world_);
    btRigidBody* b = Live(rec_);
    if (!b || isKinematic) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration whatever the inertia.
            const btMatrix3x3& basis = b->getWorldTransform().getBasis();
            // The inertia is diagonal only in the body's own axes, so the torque is turned into
            // them, scaled and turned back.
            btVector3 local = basis.transpose() * t;
            btVector3 inv = b->getInvInertiaDiagLocal();
            // An inverse of 0 marks an axis that cannot turn; it gets no torque instead of a
            // division by zero. Local (2, 2, 2) with inverses (0.5, 0, 0.25) gives (4, 0, 8).
            for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
            b->applyTorque(basis * local);
            break;
        }
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t); break;
    }
    b->activate(true);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = Live(rec_)) b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = Live(rec_);
    // Kinematic bodies and those with a sleep threshold of 0 are in this state and ignore the
    // request.
    if (!b || b->getActivationState() == DISABLE_DEACTIVATION) return;
    // Cleared so that the body does not resume its old motion when something wakes it.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Live(rec_);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
