#include "engine/physics/JointSolver.h"

#include <emmintrin.h>

namespace engine::physics_detail {

namespace {

// One projected Gauss-Seidel step of a row: the impulse change that brings the row's relative
// velocity to its target, clamped to the row's bounds, added to both bodies' velocity changes.
// Bullet's scalar row does the same about 150 instructions a row through a call; this works on
// whole vectors with the same operations in the same order in every lane (the dot products summed
// x, y, then z, as Bullet sums them), so the results are the same to the bit.
inline __m128 Load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

inline float Dot3(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, _mm_shuffle_ps(p, p, 1)), _mm_movehl_ps(p, p)));
}

inline void Push(btSolverBody& body, __m128 linear, __m128 angular, float impulse) {
    if (!body.m_originalBody) return;
    const __m128 d = _mm_set1_ps(impulse);
    const __m128 lin = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(linear, Load(body.m_invMass)), d), Load(body.m_linearFactor));
    const __m128 ang = _mm_mul_ps(angular, _mm_mul_ps(d, Load(body.m_angularFactor)));
    _mm_storeu_ps(body.m_deltaLinearVelocity.m_floats, _mm_add_ps(Load(body.m_deltaLinearVelocity), lin));
    _mm_storeu_ps(body.m_deltaAngularVelocity.m_floats, _mm_add_ps(Load(body.m_deltaAngularVelocity), ang));
}

inline btScalar SolveRow(btSolverBody& a, btSolverBody& b, btSolverConstraint& c) {
    const __m128 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar va = Dot3(n1, Load(a.m_deltaLinearVelocity)) + Dot3(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity));
    const btScalar vb = Dot3(n2, Load(b.m_deltaLinearVelocity)) + Dot3(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity));
    delta -= va * c.m_jacDiagABInv;
    delta -= vb * c.m_jacDiagABInv;
    const btScalar applied = c.m_appliedImpulse;
    const btScalar sum = applied + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - applied;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (sum > c.m_upperLimit) {
        delta = c.m_upperLimit - applied;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    Push(a, n1, Load(c.m_angularComponentA), delta);
    Push(b, n2, Load(c.m_angularComponentB), delta);
    return delta * (btScalar(1) / c.m_jacDiagABInv);  // the residual Bullet's iteration sums
}

}  // namespace

btScalar JointSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** constraints, int numConstraints,
                                           const btContactSolverInfo& info, btIDebugDraw* debug) {
    if (info.m_solverMode & SOLVER_RANDMIZE_ORDER)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds,
                                                                         constraints, numConstraints, info, debug);
    // The joint rows here, then Bullet's iteration with the joint pool hidden, for the contacts.
    const int n = m_tmpSolverNonContactConstraintPool.size();
    btScalar residual = 0;
    for (int j = 0; j < n; ++j) {
        btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        if (iteration >= c.m_overrideNumSolverIterations) continue;
        const btScalar r = SolveRow(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c);
        residual += r * r;
    }
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(0);
    const btScalar rest = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(n);
    return residual + rest;
}

}  // namespace engine::physics_detail
