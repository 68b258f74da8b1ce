#pragma once
// The PID step shared by the controllers on scalars, vectors and log rotations. The value type
// only needs +, -, scaling by a float and a zero default.
#include "game/ragdoll/PidSettings.h"

namespace game {

/// PID controller on values of type T with its own copy of the gains.
template <class T>
class PidControllerBase {
public:
    /// Takes a copy of the gains; the error state starts at zero.
    explicit PidControllerBase(const PidSettings& settings) { SetSettings(settings); }

    /// Copies the gains; later edits of the source record do not reach this controller.
    void SetSettings(const PidSettings& settings) {
        s.kp = settings.kp;
        s.ki = settings.ki;
        s.kd = settings.kd;
    }
    /// Forgets the integral and the previous error, for when the control goal changes.
    void ResetError() {
        prevError = T{};
        errorSum = T{};
    }

    /// The controller's own gains.
    const PidSettings& Settings() const { return s; }
    /// Error of the previous update.
    const T& PrevError() const { return prevError; }
    /// Trapezoid integral of the error so far.
    const T& ErrorSum() const { return errorSum; }

protected:
    /// One step on an already formed error e; no clamp and no anti-windup, callers limit output.
    T Step(const T& e, float deltaTime) {
        T out = e * s.kp + errorSum * s.ki;
        errorSum = errorSum + (e + prevError) * (0.5f * deltaTime);
        if (deltaTime > 0) out = out + (e - prevError) * (s.kd / deltaTime);
        prevError = e;
        return out;
    }

    PidSettings s;
    T prevError{};
    T errorSum{};
};

}  // namespace game
