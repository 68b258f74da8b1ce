#pragma once
// The engagement timer in front of the attribution service.
#include "services/framework/AdjustWrapper.h"

namespace Quarn::Vimmo {

/// The engagement timer of the attribution service: starts it on first use, and calls
/// OnUpdateEngagement every engagementEventInterval seconds of play.
class CpiTestKit {
public:
    /// Seconds between engagement reports.
    float engagementEventInterval = 30;
    /// The attribution wrapper, started on first use.
    AdjustWrapper& Adjust();
    /// Once per frame with unscaled seconds (capped at 0.05 s).
    void ManualUpdate(float deltaTime);
    /// A level started.
    void OnLevelStart() { Adjust().OnLevelStart(); }
    /// A level ended; justLooped when it was the last of the list.
    void OnLevelEnd(bool justLooped) { Adjust().OnLevelEnd(justLooped); }

private:
    AdjustWrapper adjust_;
    float sum_ = 0;
};

}  // namespace Quarn::Vimmo
