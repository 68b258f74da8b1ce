#pragma once
// Frame timing of the running loop. Set by the frame loop; read everywhere.

namespace engine {

/// The engine's clock (static, like the engine's random source).
class Time {
public:
    /// Scaled seconds of the current frame.
    static float DeltaTime() { return deltaTime_; }
    /// Unscaled seconds of the current frame.
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    /// Scaled seconds since start.
    static double TimeSinceStart() { return time_; }
    /// Unscaled seconds since start.
    static double UnscaledTime() { return unscaledTime_; }
    /// Factor applied to frame time; 0 pauses scaled time.
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    /// Interval of one fixed step, seconds.
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float dt) { if (dt > 0) fixedDeltaTime_ = dt; }
    /// Frames per second the loop aims for; -1 is the platform default.
    static int TargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// Frames begun since start.
    static long FrameCount() { return frameCount_; }

    /// Advance the clock by one frame of unscaled seconds. Called by the frame loop only.
    static void BeginFrame(float unscaledDelta);
    /// Back to the start state (tests, a new run).
    static void Reset();

private:
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline float timeScale_ = 1;
    static inline float fixedDeltaTime_ = 1.0f / 120.0f;
    static inline int targetFrameRate_ = -1;
    static inline long frameCount_ = 0;
};

}  // namespace engine
