#pragma once
// A ball joint with a limited twist and two limited swings, the joint of a ragdoll's limbs.
#include "engine/core/Component.h"
#include "engine/core/FieldList.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace physics_detail {
struct JointRec;
}

/// One angular limit of a joint.
struct SoftJointLimit {
    /// Limit angle in degrees.
    float limit = 0;
    /// Bounce at the limit in [0, 1].
    float bounciness = 0;

    template <class F>
    void Reflect(F& f) {
        f("limit", limit);
        f("bounciness", bounciness);
    }
};

/// Joins the rigid body on its own object to connectedBody (to the world when none). Twist turns
/// about axis, swing 1 about swingAxis, swing 2 about their cross product. Angles count the
/// rotation of this body relative to the connected one from the pose at creation.
class CharacterJoint final : public Component {
    ZB_COMPONENT(CharacterJoint)
public:
    /// The body this one hangs from; null joins it to the world.
    Ref<Rigidbody> connectedBody;
    /// Joint point in the object's local space.
    Vec3 anchor{0, 0, 0};
    /// Twist axis in the object's local space.
    Vec3 axis{1, 0, 0};
    /// First swing axis in the object's local space.
    Vec3 swingAxis{0, 1, 0};
    /// Lower twist limit (degrees, -180..0 typical).
    SoftJointLimit lowTwistLimit{-20, 0};
    /// Upper twist limit (degrees).
    SoftJointLimit highTwistLimit{70, 0};
    /// Symmetric limit of the swing about swingAxis (degrees, 0..180).
    SoftJointLimit swing1Limit{40, 0};
    /// Symmetric limit of the swing about axis x swingAxis (degrees, 0..89).
    SoftJointLimit swing2Limit{40, 0};
    /// Take the connected anchor from the pose when the joint is made.
    bool autoConfigureConnectedAnchor = true;
    /// Joint point in the connected object's local space (world space without a connected body).
    Vec3 connectedAnchor{0, 0, 0};
    /// Let the two joined bodies collide with each other.
    bool enableCollision = false;

    void Reflect(FieldList& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const Component& original) override;

    Rigidbody* ConnectedBody() const { return connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    /// Current (twist, swing 1, swing 2) angles in degrees; zero while the joint is not built.
    Vec3 CurrentAngles() const;
    /// Distance between the two anchor points in world space (how far the joint is pulled apart).
    float Separation() const;
    /// Rebuild after authored fields changed at run time.
    void Refresh();
    /// The joint frames in the own and the connected object's frames, fixed from the current
    /// poses the first time they are asked for (engine internal).
    void JointFrames(Vec3& outOwnPos, Quat& outOwnRot, Vec3& outConnectedPos, Quat& outConnectedRot);

private:
    friend class PhysicsWorld;
    physics_detail::JointRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    // Joint frames in each object's own frame (rotation and metres), fixed at first build so
    // that a clone or a rebuilt body keeps the rest pose of the original.
    bool hasFrames_ = false;
    bool framesOnBody_ = false;  // the connected frame is in a body's frame, not the world's
    Vec3 framePosOwn_{0, 0, 0};
    Quat frameRotOwn_{1, 0, 0, 0};
    Vec3 framePosConnected_{0, 0, 0};
    Quat frameRotConnected_{1, 0, 0, 0};
};

}  // namespace engine
