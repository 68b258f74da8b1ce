/*
 * Measures an outage frame by frame and opens the window only when Check finds that it has reached
 * the tolerance.
 */
#include "services/framework/NoConnectionWindow.h"

#include "engine/platform/Reachability.h"

namespace Quarn::Vimmo {

void NoConnectionWindow::Check() {
    if (!engine::Reachability::IsReachable() && offline_ >= tolerance_) shown_ = true;
}

void NoConnectionWindow::ManualUpdate(float dt) {
    if (engine::Reachability::IsReachable()) {
        offline_ = 0;
        shown_ = false;
    } else {
        offline_ += dt;
    }
}

}  // namespace Quarn::Vimmo
