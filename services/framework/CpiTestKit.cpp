/*
 * Starts the attribution wrapper on first use and turns capped frame time into engagement reports.
 */
#include "services/framework/CpiTestKit.h"

#include <algorithm>

namespace Quarn::Vimmo {

AdjustWrapper& CpiTestKit::Adjust() {
    adjust_.ManualStart();
    return adjust_;
}

void CpiTestKit::ManualUpdate(float dt) {
    AdjustWrapper& adjust = Adjust();
    adjust.ManualUpdate(dt);
    sum_ += std::min(dt, 0.05f);
    // The interval must be positive, or subtracting it would never end the loop.
    while (engagementEventInterval > 0 && sum_ >= engagementEventInterval) {
        adjust.OnUpdateEngagement();
        sum_ -= engagementEventInterval;
    }
}

}  // namespace Quarn::Vimmo
