#include "engine/physics/JointSolver.h"

#include <algorithm>
#include <emmintrin.h>

namespace engine::physics_detail {

namespace {

// What a row pushes along: its linear axis, or for an angular row its angular axis.
const btVector3& RowAxis(const btSolverConstraint& r) {
    return r.m_contactNormal1.fuzzyZero() ? r.m_relpos1CrossNormal : r.m_contactNormal1;
}

// A row that holds a joint together: no bound on its impulse either way.
bool Unbounded(const btSolverConstraint& r) { return r.m_lowerLimit < -BT_LARGE_FLOAT && r.m_upperLimit > BT_LARGE_FLOAT; }

bool SameRow(const JointWarmCache::Row& cached, const btSolverConstraint& r) {
    // Rows of a joint come in a fixed order, but a limit that starts or stops acting adds or
    // removes one: a row is the same only with the same bounds and nearly the same axis.
    if (cached.lower != r.m_lowerLimit || cached.upper != r.m_upperLimit) return false;
    const btVector3& a = RowAxis(r);
    const btScalar la = a.length2(), lc = cached.axis.length2();
    if (!(la > 0) || !(lc > 0)) return false;
    const btScalar d = a.dot(cached.axis);
    return d > 0 && d * d > btScalar(0.9) * la * lc;
}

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

// Adds a row's impulse change to its accumulated impulse, held within the row's bounds; returns
// the change that was kept.
inline btScalar Accumulate(btScalar& applied, btScalar delta, btScalar lower, btScalar upper) {
    const btScalar old = applied, sum = old + delta;
    if (sum < lower) {
        applied = lower;
        return lower - old;
    }
    if (sum > upper) {
        applied = upper;
        return upper - old;
    }
    applied = sum;
    return delta;
}

inline btScalar SolveRow(btSolverBody& a, btSolverBody& b, btSolverConstraint& c) {
    const __m128 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar va = Dot3(n1, Load(a.m_deltaLinearVelocity)) + Dot3(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity));
    const btScalar vb = Dot3(n2, Load(b.m_deltaLinearVelocity)) + Dot3(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity));
    delta -= va * c.m_jacDiagABInv;
    delta -= vb * c.m_jacDiagABInv;
    btScalar applied = c.m_appliedImpulse;
    delta = Accumulate(applied, delta, c.m_lowerLimit, c.m_upperLimit);
    c.m_appliedImpulse = applied;
    Push(a, n1, Load(c.m_angularComponentA), delta);
    Push(b, n2, Load(c.m_angularComponentB), delta);
    return delta * (btScalar(1) / c.m_jacDiagABInv);  // the residual Bullet's iteration sums
}

// A row cleared with whole-vector stores: the library's memset takes a string instruction whose
// start-up costs more than the row.
static_assert(sizeof(btSolverConstraint) == 160);
inline void ZeroRow(btSolverConstraint& r) {
    auto* p = reinterpret_cast<float*>(static_cast<void*>(&r));
    const __m128 z = _mm_setzero_ps();
    _mm_storeu_ps(p, z);
    _mm_storeu_ps(p + 4, z);
    _mm_storeu_ps(p + 8, z);
    _mm_storeu_ps(p + 12, z);
    _mm_storeu_ps(p + 16, z);
    _mm_storeu_ps(p + 20, z);
    _mm_storeu_ps(p + 24, z);
    _mm_storeu_ps(p + 28, z);
    _mm_storeu_ps(p + 32, z);
    _mm_storeu_ps(p + 36, z);
}

// A body whose impulses are applied without its factors: both are 1 on every axis, and x * 1 is x.
bool UnitFactors(const btSolverBody& b) {
    const btVector3& l = b.m_linearFactor;
    const btVector3& a = b.m_angularFactor;
    return l.x() == 1 && l.y() == 1 && l.z() == 1 && a.x() == 1 && a.y() == 1 && a.z() == 1;
}

inline void PushPacked(btSolverBody* body, __m128 lin, __m128 ang, __m128 d) {
    _mm_storeu_ps(body->m_deltaLinearVelocity.m_floats, _mm_add_ps(Load(body->m_deltaLinearVelocity), _mm_mul_ps(lin, d)));
    _mm_storeu_ps(body->m_deltaAngularVelocity.m_floats, _mm_add_ps(Load(body->m_deltaAngularVelocity), _mm_mul_ps(ang, d)));
}

// SolveRow on a packed row: the same operations in the same order.
inline btScalar SolvePacked(JointSolver::PackedRow& c) {
    btSolverBody* a = c.a;
    btSolverBody* b = c.b;
    btScalar delta = c.rhs - c.applied * c.cfm;
    // The four dot products side by side: each lane sums x, y, then z as Dot3 does.
    const __m128 p0 = _mm_mul_ps(Load(c.n1), Load(a->m_deltaLinearVelocity));
    const __m128 p1 = _mm_mul_ps(Load(c.rel1), Load(a->m_deltaAngularVelocity));
    const __m128 p2 = _mm_mul_ps(Load(c.n2), Load(b->m_deltaLinearVelocity));
    const __m128 p3 = _mm_mul_ps(Load(c.rel2), Load(b->m_deltaAngularVelocity));
    const __m128 xy01 = _mm_unpacklo_ps(p0, p1), xy23 = _mm_unpacklo_ps(p2, p3);
    const __m128 zw01 = _mm_unpackhi_ps(p0, p1), zw23 = _mm_unpackhi_ps(p2, p3);
    const __m128 dots = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(xy01, xy23), _mm_movehl_ps(xy23, xy01)), _mm_movelh_ps(zw01, zw23));
    const __m128 sums = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(3, 3, 1, 1)));  // lanes 0 and 2
    const btScalar va = _mm_cvtss_f32(sums);
    const btScalar vb = _mm_cvtss_f32(_mm_movehl_ps(sums, sums));
    delta -= va * c.jacDiagInv;
    delta -= vb * c.jacDiagInv;
    delta = Accumulate(c.applied, delta, c.lower, c.upper);
    // A limit row held at its bound changes nothing: most limit rows in most iterations.
    if (delta == 0) return 0;
    const __m128 d = _mm_set1_ps(delta);
    if (c.pushA) PushPacked(a, Load(c.linA), Load(c.angA), d);
    if (c.pushB) PushPacked(b, Load(c.linB), Load(c.angB), d);
    return delta * c.invJacDiagInv;
}

}  // namespace

void JointSolver::ConvertJoint(btSolverConstraint* rows, btTypedConstraint* constraint, const btTypedConstraint::btConstraintInfo1& info1,
                               int idA, int idB, const btContactSolverInfo& info) {
    const btRigidBody& rbA = constraint->getRigidBodyA();
    const btRigidBody& rbB = constraint->getRigidBodyB();
    const btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    const int iterations =
        constraint->getOverrideNumSolverIterations() > 0 ? constraint->getOverrideNumSolverIterations() : info.m_numIterations;
    m_maxOverrideNumSolverIterations = std::max(m_maxOverrideNumSolverIterations, iterations);
    const int n = info1.m_numConstraintRows;
    for (int j = 0; j < n; ++j) {
        btSolverConstraint& r = rows[j];
        ZeroRow(r);
        r.m_lowerLimit = -SIMD_INFINITY;
        r.m_upperLimit = SIMD_INFINITY;
        r.m_solverBodyIdA = idA;
        r.m_solverBodyIdB = idB;
        r.m_overrideNumSolverIterations = iterations;
    }
    btTypedConstraint::btConstraintInfo2 info2;
    info2.fps = 1.f / info.m_timeStep;
    info2.erp = info.m_erp;
    info2.m_J1linearAxis = rows->m_contactNormal1;
    info2.m_J1angularAxis = rows->m_relpos1CrossNormal;
    info2.m_J2linearAxis = rows->m_contactNormal2;
    info2.m_J2angularAxis = rows->m_relpos2CrossNormal;
    info2.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
    info2.m_constraintError = &rows->m_rhs;
    rows->m_cfm = info.m_globalCfm;
    info2.m_damping = info.m_damping;
    info2.cfm = &rows->m_cfm;
    info2.m_lowerLimit = &rows->m_lowerLimit;
    info2.m_upperLimit = &rows->m_upperLimit;
    info2.m_numIterations = info.m_numIterations;
    constraint->getInfo2(&info2);

    const btScalar breaking = constraint->getBreakingImpulseThreshold();
    const btMatrix3x3& invIA = rbA.getInvInertiaTensorWorld();
    const btMatrix3x3& invIB = rbB.getInvInertiaTensorWorld();
    const btVector3& factorA = rbA.getAngularFactor();
    const btVector3& factorB = rbB.getAngularFactor();
    const btScalar invMassA = rbA.getInvMass(), invMassB = rbB.getInvMass();
    const btVector3 zero(0, 0, 0);
    const btVector3 linA = rbA.getLinearVelocity() + (bodyA.m_originalBody ? bodyA.m_externalForceImpulse : zero);
    const btVector3 angA = rbA.getAngularVelocity() + (bodyA.m_originalBody ? bodyA.m_externalTorqueImpulse : zero);
    const btVector3 linB = rbB.getLinearVelocity() + (bodyB.m_originalBody ? bodyB.m_externalForceImpulse : zero);
    const btVector3 angB = rbB.getAngularVelocity() + (bodyB.m_originalBody ? bodyB.m_externalTorqueImpulse : zero);
    for (int j = 0; j < n; ++j) {
        btSolverConstraint& r = rows[j];
        if (r.m_upperLimit >= breaking) r.m_upperLimit = breaking;
        if (r.m_lowerLimit <= -breaking) r.m_lowerLimit = -breaking;
        r.m_originalContactPoint = constraint;
        const btVector3 iMJaA = invIA * r.m_relpos1CrossNormal;
        const btVector3 iMJaB = invIB * r.m_relpos2CrossNormal;
        r.m_angularComponentA = iMJaA * factorA;
        r.m_angularComponentB = iMJaB * factorB;
        const btVector3 iMJlA = r.m_contactNormal1 * invMassA;
        const btVector3 iMJlB = r.m_contactNormal2 * invMassB;
        btScalar sum = iMJlA.dot(r.m_contactNormal1);
        sum += iMJaA.dot(r.m_relpos1CrossNormal);
        sum += iMJlB.dot(r.m_contactNormal2);
        sum += iMJaB.dot(r.m_relpos2CrossNormal);
        r.m_jacDiagABInv = btFabs(sum) > SIMD_EPSILON ? btScalar(1) / sum : btScalar(0);
        const btScalar vel1 = r.m_contactNormal1.dot(linA) + r.m_relpos1CrossNormal.dot(angA);
        const btScalar vel2 = r.m_contactNormal2.dot(linB) + r.m_relpos2CrossNormal.dot(angB);
        const btScalar relVel = vel1 + vel2;
        const btScalar velocityError = btScalar(0) - relVel * info2.m_damping;
        const btScalar penetrationImpulse = r.m_rhs * r.m_jacDiagABInv;
        const btScalar velocityImpulse = velocityError * r.m_jacDiagABInv;
        r.m_rhs = penetrationImpulse + velocityImpulse;
        r.m_appliedImpulse = 0.f;
    }
}

void JointSolver::convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) {
    for (int i = 0; i < numConstraints; ++i) {
        constraints[i]->buildJacobian();
        constraints[i]->internalSetAppliedImpulse(0.0f);
    }
    m_tmpConstraintSizesPool.resizeNoInitialize(numConstraints);
    int total = 0;
    for (int i = 0; i < numConstraints; ++i) {
        btTypedConstraint::btConstraintInfo1& info1 = m_tmpConstraintSizesPool[i];
        if (btJointFeedback* fb = constraints[i]->getJointFeedback()) {
            fb->m_appliedForceBodyA.setZero();
            fb->m_appliedTorqueBodyA.setZero();
            fb->m_appliedForceBodyB.setZero();
            fb->m_appliedTorqueBodyB.setZero();
        }
        if (constraints[i]->isEnabled()) {
            constraints[i]->getInfo1(&info1);
        } else {
            info1.m_numConstraintRows = 0;
            info1.nub = 0;
        }
        total += info1.m_numConstraintRows;
    }
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(total);
    running_.resizeNoInitialize(0);
    int row = 0;
    for (int i = 0; i < numConstraints; ++i) {
        const int n = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        if (n) {
            btTypedConstraint* c = constraints[i];
            const int idA = getOrInitSolverBody(c->getRigidBodyA(), info.m_timeStep);
            const int idB = getOrInitSolverBody(c->getRigidBodyB(), info.m_timeStep);
            ConvertJoint(&m_tmpSolverNonContactConstraintPool[row], c, m_tmpConstraintSizesPool[i], idA, idB, info);
        }
        row += n;
    }
    row = 0;
    for (int i = 0; i < numConstraints; ++i) {
        const int n = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        auto* cache = static_cast<JointWarmCache*>(constraints[i]->getUserConstraintPtr());
        if (cache && n > JointWarmCache::kMaxRows) cache->count = 0;
        if (cache && n > 0 && n <= JointWarmCache::kMaxRows) {
            cache->start = row;
            cache->written = n;
            running_.push_back(cache);
            const bool warm = cache->count == n && cache->step == step_ - 1;
            for (int k = 0; warm && k < n; ++k) {
                btSolverConstraint& r = m_tmpSolverNonContactConstraintPool[row + k];
                const JointWarmCache::Row& c = cache->rows[size_t(k)];
                if (!Unbounded(r) || !SameRow(c, r)) continue;
                r.m_appliedImpulse = c.impulse;
                btSolverBody& a = m_tmpSolverBodyPool[r.m_solverBodyIdA];
                btSolverBody& b = m_tmpSolverBodyPool[r.m_solverBodyIdB];
                a.internalApplyImpulse(r.m_contactNormal1 * a.internalGetInvMass(), r.m_angularComponentA, c.impulse);
                b.internalApplyImpulse(r.m_contactNormal2 * b.internalGetInvMass(), r.m_angularComponentB, c.impulse);
            }
        }
        row += n;
    }
}

btScalar JointSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   btTypedConstraint** constraints, int numConstraints,
                                                   const btContactSolverInfo& info, btIDebugDraw* debug) {
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
    // Joints nearer the root first, each joint's rows in their own order, rows of constraints
    // without a cache after them in pool order.
    btAlignedObjectArray<int>& order = m_orderNonContactConstraintPool;
    const int total = m_tmpSolverNonContactConstraintPool.size();
    if (order.size() != total || running_.size() == 0) return r;
    byDepth_.resizeNoInitialize(0);
    for (int depth = 0; depth <= JointWarmCache::kMaxChain; ++depth)
        for (int i = 0; i < running_.size(); ++i)
            if (running_[i]->chain == depth) byDepth_.push_back(i);
    // Bullet hands several islands (ragdolls apart) to the solver as one group. Joints that no
    // chain of joints links touch none of each other's bodies, so their rows are taken in turn,
    // one row of each set, each set in the order above: every body sees its rows in the same
    // sequence (the same numbers), and the processor gets independent rows side by side where
    // one ragdoll's rows each wait for the one before.
    const int solverBodies = m_tmpSolverBodyPool.size();
    link_.resizeNoInitialize(solverBodies);
    for (int i = 0; i < solverBodies; ++i) link_[i] = i;
    auto root = [this](int i) {
        while (link_[i] != i) i = link_[i] = link_[link_[i]];
        return i;
    };
    // A body no row pushes (the world's) links nothing: its velocity change stays 0.
    auto pushed = [this](int id) { return m_tmpSolverBodyPool[id].m_originalBody != nullptr; };
    for (int i = 0; i < running_.size(); ++i) {
        const btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[running_[i]->start];
        if (pushed(c.m_solverBodyIdA) && pushed(c.m_solverBodyIdB)) link_[root(c.m_solverBodyIdA)] = root(c.m_solverBodyIdB);
    }
    group_.resizeNoInitialize(solverBodies);
    for (int i = 0; i < solverBodies; ++i) group_[i] = -1;
    jointGroup_.resizeNoInitialize(byDepth_.size());
    groupAt_.resizeNoInitialize(0);
    for (int j = 0; j < byDepth_.size(); ++j) {
        const btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[running_[byDepth_[j]]->start];
        int& g = group_[root(pushed(c.m_solverBodyIdA) ? c.m_solverBodyIdA : c.m_solverBodyIdB)];
        if (g < 0) {
            g = groupAt_.size();
            groupAt_.push_back(0);
        }
        jointGroup_[j] = g;
        ++groupAt_[g];
    }
    // The joints of each set in order (a stable counting sort), then one row of each set in turn.
    const int groups = groupAt_.size();
    groupEnd_.resizeNoInitialize(groups);
    for (int g = 0, at = 0; g < groups; ++g) {
        const int count = groupAt_[g];
        groupAt_[g] = groupEnd_[g] = at;
        at += count;
    }
    sorted_.resizeNoInitialize(byDepth_.size());
    for (int j = 0; j < byDepth_.size(); ++j) sorted_[groupEnd_[jointGroup_[j]]++] = byDepth_[j];
    rowAt_.resizeNoInitialize(groups);
    for (int g = 0; g < groups; ++g) rowAt_[g] = 0;
    int at = 0;
    for (int left = groups; left > 0;)
        for (int g = 0; g < groups; ++g) {
            if (groupAt_[g] == groupEnd_[g]) continue;
            const JointWarmCache& c = *running_[sorted_[groupAt_[g]]];
            order[at++] = c.start + rowAt_[g];
            if (++rowAt_[g] == c.written) {
                rowAt_[g] = 0;
                if (++groupAt_[g] == groupEnd_[g]) --left;
            }
        }
    for (int row = 0, ci = 0; row < total && at < total;) {
        if (ci < running_.size() && running_[ci]->start == row) {
            row += running_[ci++]->written;
            continue;
        }
        order[at++] = row++;
    }
    Pack(info);
    return r;
}

void JointSolver::Pack(const btContactSolverInfo& info) {
    // The rows in the order they are solved, with what the sweep reads of them side by side and the
    // impulse of 1 on each body worked out once; only for bodies without factors (every one here)
    // and not when Bullet's iteration shuffles the rows (it then solves them in its pool).
    const int n = m_tmpSolverNonContactConstraintPool.size();
    packed_.resizeNoInitialize(0);
    if (info.m_solverMode & SOLVER_RANDMIZE_ORDER) return;
    packed_.resizeNoInitialize(n);
    for (int j = 0; j < n; ++j) {
        const int index = m_orderNonContactConstraintPool[j];
        const btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[index];
        btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
        btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
        PackedRow& p = packed_[j];
        p.pushA = a.m_originalBody != nullptr;
        p.pushB = b.m_originalBody != nullptr;
        if ((p.pushA && !UnitFactors(a)) || (p.pushB && !UnitFactors(b))) {
            packed_.resizeNoInitialize(0);
            return;
        }
        const __m128 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
        _mm_storeu_ps(p.n1.m_floats, n1);
        _mm_storeu_ps(p.rel1.m_floats, Load(c.m_relpos1CrossNormal));
        _mm_storeu_ps(p.n2.m_floats, n2);
        _mm_storeu_ps(p.rel2.m_floats, Load(c.m_relpos2CrossNormal));
        _mm_storeu_ps(p.linA.m_floats, _mm_mul_ps(n1, Load(a.m_invMass)));
        _mm_storeu_ps(p.linB.m_floats, _mm_mul_ps(n2, Load(b.m_invMass)));
        _mm_storeu_ps(p.angA.m_floats, Load(c.m_angularComponentA));
        _mm_storeu_ps(p.angB.m_floats, Load(c.m_angularComponentB));
        p.a = &a;
        p.b = &b;
        p.rhs = c.m_rhs;
        p.cfm = c.m_cfm;
        p.jacDiagInv = c.m_jacDiagABInv;
        p.invJacDiagInv = btScalar(1) / c.m_jacDiagABInv;
        p.lower = c.m_lowerLimit;
        p.upper = c.m_upperLimit;
        p.applied = btScalar(c.m_appliedImpulse);
        p.iterations = c.m_overrideNumSolverIterations;
        p.index = index;
    }
}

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
    if (packed_.size() == n) {
        for (int j = 0; j < n; ++j) {
            PackedRow& c = packed_[j];
            if (iteration >= c.iterations) continue;
            const btScalar r = SolvePacked(c);
            residual += r * r;
        }
    } else {
        for (int j = 0; j < n; ++j) {
            btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
            if (iteration >= c.m_overrideNumSolverIterations) continue;
            const btScalar r = SolveRow(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c);
            residual += r * r;
        }
    }
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(0);
    const btScalar rest = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(n);
    return residual + rest;
}

btScalar JointSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) {
    if (packed_.size() == m_tmpSolverNonContactConstraintPool.size())
        for (int j = 0; j < packed_.size(); ++j) m_tmpSolverNonContactConstraintPool[packed_[j].index].m_appliedImpulse = packed_[j].applied;
    packed_.resizeNoInitialize(0);
    for (int i = 0; i < running_.size(); ++i) {
        JointWarmCache& cache = *running_[i];
        for (int k = 0; k < cache.written; ++k) {
            const btSolverConstraint& r = m_tmpSolverNonContactConstraintPool[cache.start + k];
            JointWarmCache::Row& c = cache.rows[size_t(k)];
            c.axis = RowAxis(r);
            c.lower = r.m_lowerLimit;
            c.upper = r.m_upperLimit;
            c.impulse = btScalar(r.m_appliedImpulse);
        }
        cache.count = cache.written;
        cache.step = step_;
        cache.start = -1;
    }
    running_.resizeNoInitialize(0);
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

}  // namespace engine::physics_detail
