#pragma once
// Steering aim assistance towards enemies.

namespace game {

/// How far and how long steering is pulled towards a target.
class AimAssistSettings {
public:
    /// Aim assistance on.
    bool Enable() const { return enable; }
    /// Widest angle in degrees between the heading and a target that may be assisted.
    float MaxAngle() const { return maxAngle; }
    /// Farthest target in metres.
    float MaxDistance() const { return maxDistance; }
    /// Pointer-movement threshold of the assistance.
    float AssistThreshold() const { return assistThreshold; }
    /// Seconds an assisted target is held.
    float Timeout() const { return timeout; }
    /// Seconds of pause before a new assistance.
    float Cooldown() const { return cooldown; }

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("enable", enable);
        f("maxAngle", maxAngle);
        f("maxDistance", maxDistance);
        f("assistThreshold", assistThreshold);
        f("timeout", timeout);
        f("cooldown", cooldown);
    }

private:
    bool enable = false;
    float maxAngle = 0.0f;
    float maxDistance = 0.0f;
    float assistThreshold = 0.0f;
    float timeout = 0.0f;
    float cooldown = 0.0f;
};

}  // namespace game
