#pragma once
// Quick turn of the player towards a target.
#include <cstdint>

namespace game {

/// What starts a quick turn and how the camera follows it.
class QuickTurnSettings {
public:
    /// Gesture that starts a quick turn.
    enum class TriggerType : std::int32_t { None = 0, SuperSwipe = 1, PointerRelease = 2 };

    /// Gesture that starts a quick turn.
    TriggerType Trigger() const { return trigger; }
    /// Pointer movement that counts as a quick-turn gesture.
    float PointerMoveThreshold() const { return pointerMoveThreshold; }
    /// Camera position smoothing during a quick turn.
    float PositionSmoothing() const { return positionSmoothing; }
    /// Camera rotation smoothing during a quick turn.
    float RotationSmoothing() const { return rotationSmoothing; }
    /// Degrees between the body heading and the target within which a turn is complete, when
    /// aim assistance's angle is 0 (otherwise half of that angle is).
    float CompletionAngle() const { return completionAngle; }

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("trigger", trigger);
        f("pointerMoveThreshold", pointerMoveThreshold);
        f("positionSmoothing", positionSmoothing);
        f("rotationSmoothing", rotationSmoothing);
        f("completionAngle", completionAngle);
    }

private:
    TriggerType trigger = TriggerType::None;
    float pointerMoveThreshold = 0.0f;
    float positionSmoothing = 0.0f;
    float rotationSmoothing = 0.0f;
    // Without it a turn with aim assistance off (angle 0) would never end.
    float completionAngle = 15.0f;
};

}  // namespace game
