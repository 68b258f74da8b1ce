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

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("trigger", trigger);
        f("pointerMoveThreshold", pointerMoveThreshold);
        f("positionSmoothing", positionSmoothing);
        f("rotationSmoothing", rotationSmoothing);
    }

private:
    TriggerType trigger = TriggerType::None;
    float pointerMoveThreshold = 0.0f;
    float positionSmoothing = 0.0f;
    float rotationSmoothing = 0.0f;
};

}  // namespace game
