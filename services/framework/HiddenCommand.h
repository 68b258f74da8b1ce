#pragma once
// A screen gesture that opens the debug menu: taps in the top-left and top-right corners in
// turn, four in all, each within a second of the one before.
#include "engine/core/Math.h"

#include <functional>

namespace Quarn::Vimmo {

/// The hidden gesture detector.
class HiddenCommand {
public:
    /// Side of the corner squares as a share of the shorter screen side.
    float cornerSize = 0.15f;
    /// Longest pause between two taps, seconds.
    float maxPause = 1.0f;
    /// Called when the gesture completes.
    std::function<void()> onCommand;

    /// A tap at a screen position (pixels, origin bottom left) at time seconds.
    void Tap(const engine::Vec2& position, float screenW, float screenH, double time);
    /// Taps of the gesture so far.
    int Progress() const { return step_; }

private:
    int step_ = 0;
    double last_ = 0;
};

}  // namespace Quarn::Vimmo
