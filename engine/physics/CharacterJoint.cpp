/*
 * Turns the authored anchor and axes into two joint frames, one for each side, and reports how far
 * the built joint is bent or pulled apart. JointFrames computes the frames from the current poses
 * on the first request and returns the stored ones until hasFrames_ is cleared, so a later rebuild
 * keeps the original rest pose. Enabling hands the joint to the scene's PhysicsWorld; changes and
 * removal go through world_, and do nothing while it is null.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {
using namespace physics_detail;

void CharacterJoint::Reflect(FieldList& f) {
    f("connectedBody", connectedBody);
    f("anchor", anchor);
    f("axis", axis);
    f("swingAxis", swingAxis);
    f("lowTwistLimit", lowTwistLimit);
    f("highTwistLimit", highTwistLimit);
    f("swing1Limit", swing1Limit);
    f("swing2Limit", swing2Limit);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    f("connectedAnchor", connectedAnchor);
    f("enableCollision", enableCollision);
}

void CharacterJoint::OnEnable() {
    if (Scene* s = GetGameObject()->GetScene()) PhysicsWorld::Of(*s).AddJoint(*this);
}

void CharacterJoint::OnDisable() {
    if (world_) world_->RemoveJoint(*this);
}

void CharacterJoint::OnCloned(const Component& original) {
    // A clone of a moving ragdoll keeps the rest pose of the original, not its current bend.
    const auto& o = static_cast<const CharacterJoint&>(original);
    hasFrames_ = o.hasFrames_;
    framesOnBody_ = o.framesOnBody_;
    framePosOwn_ = o.framePosOwn_;
    frameRotOwn_ = o.frameRotOwn_;
    framePosConnected_ = o.framePosConnected_;
    frameRotConnected_ = o.frameRotConnected_;
    // Frames on a body stay valid for the clone (its own body or the same outside one); a frame
    // fixed in the world does not, as the clone may be placed elsewhere.
    hasFrames_ = hasFrames_ && connectedBody;
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody = body;
    // Cleared before Refresh, so that frames requested from then on are taken from the current
    // pose against the new body.
    hasFrames_ = false;
    Refresh();
}

void CharacterJoint::Refresh() {
    if (world_) world_->JointChanged(*this);
}

void CharacterJoint::JointFrames(Vec3& outOwnPos, Quat& outOwnRot, Vec3& outConnectedPos, Quat& outConnectedRot) {
    if (hasFrames_ && framesOnBody_ && !connectedBody) {
        // The connected body was destroyed: its local frame read as a world frame would pull
        // this body to wherever that point lies. Hold to the world from the current pose instead.
        Log::WarningF("CharacterJoint on \"{}\": the connected body is gone; the joint holds to the world",
                      GetGameObject()->Name());
        hasFrames_ = false;
    }
    if (!hasFrames_) {
        const Transform* t = GetTransform();
        Vec3 pos = t->Position();
        Quat rot = t->Rotation();
        Vec3 x = math::Normalized(axis);
        if (x == math::Zero) x = math::Right;
        // Removes the part of swingAxis that lies along x, leaving a perpendicular axis: with x =
        // (1,0,0), a swingAxis of (1,1,0) becomes (0,1,0).
        Vec3 y = swingAxis - glm::dot(swingAxis, x) * x;
        y = math::Normalized(y);
        // A swingAxis parallel to the twist axis leaves nothing, so a perpendicular is made from
        // Up, or from Right when x is itself nearly vertical and the cross product with Up would
        // vanish.
        if (y == math::Zero) y = math::Normalized(glm::cross(std::fabs(x.y) < 0.9f ? math::Up : math::Right, x));
        // This order makes the three axes right-handed, so the matrix is a pure rotation, as the
        // quaternion conversion requires.
        Vec3 z = glm::cross(x, y);
        frameRotOwn_ = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
        Vec3 anchorWorld = t->TransformPoint(anchor);
        // Only the rotation is undone, so the object's scale stays in the offset: an anchor of
        // (0,1,0) on an unrotated, unparented object scaled by 2 gives (0,2,0).
        framePosOwn_ = glm::inverse(rot) * (anchorWorld - pos);
        Quat jointRot = rot * frameRotOwn_;
        if (Rigidbody* c = connectedBody.Get()) {
            const Transform* ct = c->GetTransform();
            Quat inv = glm::inverse(ct->Rotation());
            Vec3 p = autoConfigureConnectedAnchor ? anchorWorld : ct->TransformPoint(connectedAnchor);
            framePosConnected_ = inv * (p - ct->Position());
            // Both frames describe the same world rotation at this moment, which makes the current
            // pose the zero of the joint's angles.
            frameRotConnected_ = glm::normalize(inv * jointRot);
            framesOnBody_ = true;
        } else {
            framePosConnected_ = autoConfigureConnectedAnchor ? anchorWorld : connectedAnchor;
            frameRotConnected_ = jointRot;
            framesOnBody_ = false;
        }
        // The authored field is in the connected object's scaled local space, unlike
        // framePosConnected_: on an unparented body scaled by 2, a distance of 2 is stored here as
        // 1.
        if (autoConfigureConnectedAnchor)
            connectedAnchor = connectedBody ? connectedBody->GetTransform()->InverseTransformPoint(anchorWorld) : anchorWorld;
        hasFrames_ = true;
    }
    outOwnPos = framePosOwn_;
    outOwnRot = frameRotOwn_;
    outConnectedPos = framePosConnected_;
    outConnectedRot = frameRotConnected_;
}

Vec3 CharacterJoint::CurrentAngles() const {
    if (!rec_ || !rec_->constraint) return Vec3(0);
    btGeneric6DofSpring2Constraint* c = rec_->constraint.get();
    // Recomputes the angles from where the bodies are now; otherwise those of the last calculation
    // would be returned.
    c->calculateTransforms();
    return -Vec3(float(c->getAngle(0)), float(c->getAngle(1)), float(c->getAngle(2))) * math::Rad2Deg;  // see RebuildJoint
}

// Measures between the two joint frames' origins in world space. Zero can mean that the anchors
// coincide or that no constraint is built.
float CharacterJoint::Separation() const {
    if (!rec_ || !rec_->constraint) return 0;
    btGeneric6DofSpring2Constraint* c = rec_->constraint.get();
    c->calculateTransforms();
    return float((c->getCalculatedTransformA().getOrigin() - c->getCalculatedTransformB().getOrigin()).length());
}

}  // namespace engine
