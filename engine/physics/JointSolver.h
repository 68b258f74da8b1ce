#pragma once
// Bullet's sequential impulse solver with the joints' rows warm-started from the step before,
// ordered along each chain of joints and solved in a loop of our own. Included only by
// engine/physics sources.
#include <btBulletDynamicsCommon.h>

#include <array>

namespace engine::physics_detail {

/// What the solver keeps of one joint between steps: the impulses its rows ended the last step
/// with and what identifies each row (its axis and bounds), and the joint's place in its chain.
/// A joint's constraint points to its cache (user constraint pointer).
struct JointWarmCache {
    static constexpr int kMaxRows = 12;
    static constexpr int kMaxChain = 15;
    struct Row {
        btVector3 axis{0, 0, 0};  // linear axis of the row, or its angular one on the first body
        btScalar lower = 0, upper = 0;
        btScalar impulse = 0;
    };
    std::array<Row, kMaxRows> rows{};
    int count = 0;    // rows kept from the last step
    long step = -1;   // the step they were kept in
    int start = -1;   // index of the first row in the solver's pool of the running step
    int written = 0;  // rows in the pool of the running step
    /// Joints between this one and the root of its chain (0 for a joint on the root body, at most
    /// kMaxChain): joints nearer the root are solved first.
    int chain = 0;
};

/// Bullet's solver, with three changes to how joint rows are solved (contacts are left as they
/// are). A drive that pushes a light limb into its limit every step (a knee driven straight) must
/// be held through a chain of bodies many times heavier than it, which Gauss-Seidel does in few
/// iterations only when
/// - the rows that hold a joint together (no bounds: the locked linear and angular axes) start
///   from the impulse the same row ended the last step with; limit rows start from zero (a
///   warm-started limit sticks to its stop and slows the gait);
/// - each sweep goes from the root of every chain outwards, so that the limbs' limits have the
///   last word.
/// The joint rows are solved in a loop of our own with the arithmetic of Bullet's scalar row,
/// on whole vectors: Debian's Bullet calls a scalar function per row.
class JointSolver final : public btSequentialImpulseConstraintSolver {
public:
    /// Called before each step: rows kept before the last step (a joint asleep or left out
    /// meanwhile) start from zero.
    void BeginStep() { ++step_; }

    /// A joint row as the sweep reads it: its axes, the velocity change an impulse of 1 gives
    /// each body, its bounds and impulse, and where it sits in Bullet's pool.
    struct PackedRow {
        btVector3 n1, rel1, n2, rel2;
        btVector3 linA, angA, linB, angB;
        btSolverBody* a = nullptr;
        btSolverBody* b = nullptr;
        btScalar rhs = 0, cfm = 0, jacDiagInv = 0, invJacDiagInv = 0;
        btScalar lower = 0, upper = 0, applied = 0;
        int iterations = 0;
        int index = 0;
        bool pushA = false, pushB = false;
    };

protected:
    void convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) override;
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debug) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debug) override;
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override;

private:
    // Bullet's row setup of one joint, with each body's inverse inertia applied to a row's axis
    // once where Bullet applies it twice: the same numbers.
    void ConvertJoint(btSolverConstraint* rows, btTypedConstraint* constraint, const btTypedConstraint::btConstraintInfo1& info1,
                      int idA, int idB, const btContactSolverInfo& info);

    // The joint rows in solving order, made at the end of the setup (packed_ stays empty when a
    // body has linear or angular factors other than 1 or the order is random: the rows are then
    // solved in the pool).
    void Pack(const btContactSolverInfo& info);

    long step_ = 0;
    btAlignedObjectArray<PackedRow> packed_;
    // Scratch of the setup's ordering: joints by depth, sets of bodies linked by joints, and the
    // joints of each set.
    btAlignedObjectArray<int> byDepth_, link_, group_, jointGroup_, groupAt_, groupEnd_, sorted_, rowAt_;
    btAlignedObjectArray<JointWarmCache*> running_;  // caches of the joints of the running group
};

}  // namespace engine::physics_detail
