/*
 * Advances a scaled and an unscaled clock from one frame delta; a negative or NaN delta counts as
 * zero, so neither clock runs backwards.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(float unscaledDelta) {
    if (!(unscaledDelta >= 0)) unscaledDelta = 0;  // also catches NaN
    unscaledDeltaTime_ = unscaledDelta;
    deltaTime_ = unscaledDelta * timeScale_;
    unscaledTime_ += unscaledDelta;
    time_ += deltaTime_;
    ++frameCount_;
}

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    time_ = unscaledTime_ = 0;
    timeScale_ = 1;
    fixedDeltaTime_ = 1.0f / 120.0f;
    targetFrameRate_ = -1;
    frameCount_ = 0;
}

}  // namespace engine
