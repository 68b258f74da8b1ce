#pragma once
// Gains of a PID controller, an authored record inside motion settings. Controllers copy it, so an
// edited record takes effect only when handed to SetSettings again.

namespace game {

/// Proportional, integral and derivative gains of a PID controller.
class PidSettings {
public:
    /// Proportional gain.
    float kp = 0;
    /// Integral gain.
    float ki = 0;
    /// Derivative gain.
    float kd = 0;

    /// Lists the authored fields with their data names, for loading and cloning.
    template <class F> void Reflect(F& f) {
        f("kp", kp);
        f("ki", ki);
        f("kd", kd);
    }
};

}  // namespace game
