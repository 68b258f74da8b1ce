#pragma once
// The frame loop. One call of RunFrame is one rendered frame:
//   main-thread hand-overs → input → fixed steps (self-running FixedUpdate, then the driver's)
//   → Update of self-running components → the driver's Update → routines resume → LateUpdate
//   → render → the driver's after-frame call → Destroy()s take effect.
// The engine never steps physics itself: the driver does it from its fixed step. The browser
// build calls RunFrame once per animation frame; the desktop and the headless runner loop on it.
#include "engine/core/Scene.h"

#include <functional>

namespace engine {

/// The one game component that the engine calls (the game's driver).
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    /// Once, before the first frame.
    virtual void DriverStart() {}
    /// Once per fixed interval (Time::FixedDeltaTime()), possibly several times a frame.
    virtual void DriverFixedUpdate() {}
    /// Once per rendered frame, after the self-running components' Update.
    virtual void DriverUpdate() {}
    /// Once per rendered frame, after rendering.
    virtual void DriverAfterFrame() {}
};

class FrameLoop {
public:
    explicit FrameLoop(Scene& scene) : scene_(scene) {}

    void SetDriver(FrameDriver* driver) { driver_ = driver; }
    /// Called first each frame to pump window and pointer events.
    void SetInputHook(std::function<void()> hook) { input_ = std::move(hook); }
    /// Called to draw the frame.
    void SetRenderHook(std::function<void()> hook) { render_ = std::move(hook); }
    /// Longest frame time fed to the fixed steps, so a stall does not spiral (seconds, scaled).
    void SetMaximumDeltaTime(float seconds) { maxDelta_ = seconds; }

    /// Run one frame of unscaledDelta seconds.
    void RunFrame(float unscaledDelta);
    /// Fixed steps run by the last frame.
    int FixedStepsLastFrame() const { return fixedSteps_; }
    Scene& GetScene() { return scene_; }

private:
    Scene& scene_;
    FrameDriver* driver_ = nullptr;
    std::function<void()> input_;
    std::function<void()> render_;
    bool started_ = false;
    double fixedAccumulator_ = 0;
    float maxDelta_ = 1.0f / 3.0f;
    int fixedSteps_ = 0;
};

}  // namespace engine
