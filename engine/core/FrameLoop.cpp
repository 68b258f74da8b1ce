/*
 * Advances the game by one frame, calling scene, driver and hooks in a fixed order and carrying
 * unspent fixed-step time into the next frame.
 */
#include "engine/core/FrameLoop.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void FrameLoop::RunFrame(float unscaledDelta) {
    Scene::SetActive(&scene_);
    if (!started_) {
        started_ = true;
        if (driver_) driver_->DriverStart();
    }
    Time::BeginFrame(unscaledDelta);
    MainThreadQueue::Drain();
    if (input_) input_();

    // Accumulated in double so that long runs keep the exact step count of their frame times.
    fixedAccumulator_ += std::min(Time::DeltaTime(), maxDelta_);
    const double step = Time::FixedDeltaTime();
    fixedSteps_ = 0;
    // With a 0.02 step and 0.05 accumulated, two steps run and 0.01 carries over. The small
    // tolerance counts a step that rounding left barely short.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        ++fixedSteps_;
        scene_.FixedUpdate();
        if (driver_) driver_->DriverFixedUpdate();
    }

    scene_.Update();
    if (driver_) driver_->DriverUpdate();
    scene_.Routines().Tick(Time::DeltaTime(), Time::UnscaledDeltaTime());
    scene_.LateUpdate();
    if (render_) render_();
    if (driver_) driver_->DriverAfterFrame();
    scene_.ProcessDestroyQueue();
}

}  // namespace engine
