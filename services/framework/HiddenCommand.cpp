/*
 * Counts taps that alternate between the two top corners and calls onCommand on the fourth.
 */
#include "services/framework/HiddenCommand.h"

#include <algorithm>

namespace Quarn::Vimmo {

void HiddenCommand::Tap(const engine::Vec2& p, float w, float h, double time) {
    const float side = std::min(w, h) * cornerSize;
    const bool top = p.y >= h - side;
    const bool left = top && p.x <= side, right = top && p.x >= w - side;
    if (step_ > 0 && time - last_ > maxPause) step_ = 0;
    // Left, right, left, right.
    const bool wanted = step_ % 2 == 0 ? left : right;
    // A wrong tap restarts the count, though one in the top-left corner already counts as a first
    // tap.
    if (!wanted) {
        step_ = left ? 1 : 0;
    } else {
        ++step_;
    }
    last_ = time;
    if (step_ == 4) {
        step_ = 0;
        if (onCommand) onCommand();
    }
}

}  // namespace Quarn::Vimmo
