#pragma once
// The Bullet constraint of a CharacterJoint. Included only by engine/physics sources.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace engine::physics_detail {

/// Bullet's 6-DoF spring constraint (angles in the order XZY, as it counts them), giving the solver
/// the rows of a limited angle only when the limit can act within the step. Bullet's constraint
/// gives both limits of every limited angle in every step, each pushing only when the angle comes
/// nearer to it than its error correction allows (a fifth of the distance a step): a ragdoll's
/// hips, shoulders and neck carry six such rows, about half of all its joint rows, that push in
/// few steps. A limit's row is given when the angle's speed towards it, with the step's torques
/// and speedMargin added for what the other rows do, could close that share of the distance.
class JointConstraint final : public btGeneric6DofSpring2Constraint {
public:
    /// dt points to the length of the running step (0: every row, as Bullet gives them);
    /// speedMargin is in rad/s.
    JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& inA, const btTransform& inB, const btScalar* dt,
                    btScalar speedMargin);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    // Which limit rows of each angle go to the solver this step: bit 0 the lower, bit 1 the upper.
    int rows_[3] = {3, 3, 3};
    const btScalar* dt_;
    btScalar speedMargin_;
};

}  // namespace engine::physics_detail
