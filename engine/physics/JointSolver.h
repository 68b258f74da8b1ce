#pragma once
// Bullet's sequential impulse solver with the joints' rows solved in a loop of our own.
// Included only by engine/physics sources.
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

/// Bullet's solver with the joint rows of each iteration solved in a loop of our own, with the
/// arithmetic of Bullet's scalar row on whole vectors (Debian's Bullet calls a scalar function
/// per row); contacts are left to Bullet. Results are the same to the bit.
class JointSolver final : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debug) override;
};

}  // namespace engine::physics_detail
