#include "engine/physics/JointConstraint.h"

namespace engine::physics_detail {

JointConstraint::JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& inA, const btTransform& inB,
                                 const btScalar* dt, btScalar speedMargin)
    : btGeneric6DofSpring2Constraint(a, b, inA, inB, RO_XZY), dt_(dt), speedMargin_(speedMargin) {}

void JointConstraint::getInfo1(btConstraintInfo1* info) {
    btGeneric6DofSpring2Constraint::getInfo1(info);
    for (int& r : rows_) r = 3;
    const btScalar dt = *dt_;
    if (!(dt > 0)) return;
    // The relative angular velocity the step's torques lead to before any constraint acts.
    const btRigidBody& a = getRigidBodyA();
    const btRigidBody& b = getRigidBodyB();
    const btVector3 wa = a.getAngularVelocity() + a.getInvInertiaTensorWorld() * a.getTotalTorque() * dt;
    const btVector3 wb = b.getAngularVelocity() + b.getInvInertiaTensorWorld() * b.getTotalTorque() * dt;
    for (int i = 0; i < 3; ++i) {
        const btRotationalLimitMotor2& m = m_angularLimits[i];
        if (m.m_currentLimit != 4 || m.m_enableMotor || m.m_enableSpring) continue;
        // Speeds as the rows count them: the lower row holds vel >= -erp (angle - lo) / dt, the
        // upper one vel <= -erp (angle - hi) / dt.
        const btScalar vel = (wa - wb).dot(m_calculatedAxis[i]);
        const btScalar rate = m.m_stopERP / dt;
        rows_[i] = 0;
        if (-vel + speedMargin_ >= rate * m.m_currentLimitError) rows_[i] |= 1;
        if (vel + speedMargin_ >= -rate * m.m_currentLimitErrorHi) rows_[i] |= 2;
        info->m_numConstraintRows -= 2 - ((rows_[i] & 1) + (rows_[i] >> 1));
    }
}

void JointConstraint::getInfo2(btConstraintInfo2* info) {
    const btTransform& transA = m_rbA.getCenterOfMassTransform();
    const btTransform& transB = m_rbB.getCenterOfMassTransform();
    const btVector3& linVelA = m_rbA.getLinearVelocity();
    const btVector3& linVelB = m_rbB.getLinearVelocity();
    const btVector3& angVelA = m_rbA.getAngularVelocity();
    const btVector3& angVelB = m_rbB.getAngularVelocity();
    int row = 0;
    // The angles first, in the order Bullet's constraint gives them for XZY, then the linear axes.
    for (int i : {0, 2, 1}) {
        btRotationalLimitMotor2& m = m_angularLimits[i];
        if (!m.m_currentLimit && !m.m_enableMotor && !m.m_enableSpring) continue;
        const int flags = m_flags >> ((i + 3) * BT_6DOF_FLAGS_AXIS_SHIFT2);
        if (!(flags & BT_6DOF_FLAGS_CFM_STOP2)) m.m_stopCFM = info->cfm[0];
        if (!(flags & BT_6DOF_FLAGS_ERP_STOP2)) m.m_stopERP = info->erp;
        if (!(flags & BT_6DOF_FLAGS_CFM_MOTO2)) m.m_motorCFM = info->cfm[0];
        if (!(flags & BT_6DOF_FLAGS_ERP_MOTO2)) m.m_motorERP = info->erp;
        btVector3 axis = m_calculatedAxis[i];
        if (rows_[i] == 3 || m.m_currentLimit != 4) {
            row += get_limit_motor_info2(&m, transA, transB, linVelA, linVelB, angVelA, angVelB, info, row, axis, 1);
            continue;
        }
        // The limit rows kept, each written as Bullet's constraint writes it (a pure stop, with
        // its bounce when the angle comes in faster than the stop corrects).
        const btScalar vel = angVelA.dot(axis) - angVelB.dot(axis);
        for (int side = 0; side < 2; ++side) {
            if (!(rows_[i] & (1 << side))) continue;
            const int srow = row * info->rowskip;
            calculateJacobi(&m, transA, transB, info, srow, axis, 1, 0);
            btScalar error = -info->fps * m.m_stopERP * (side == 0 ? m.m_currentLimitError : m.m_currentLimitErrorHi);
            const btScalar bounce = -m.m_bounce * vel;
            if (side == 0 && error - vel * m.m_stopERP > 0 && bounce > error) error = bounce;
            if (side == 1 && error - vel * m.m_stopERP < 0 && bounce < error) error = bounce;
            info->m_constraintError[srow] = error;
            info->m_lowerLimit[srow] = side == 0 ? 0 : -SIMD_INFINITY;
            info->m_upperLimit[srow] = side == 0 ? SIMD_INFINITY : 0;
            info->cfm[srow] = m.m_stopCFM;
            ++row;
        }
    }
    setLinearLimits(info, row, transA, transB, linVelA, linVelB, angVelA, angVelB);
}

}  // namespace engine::physics_detail
