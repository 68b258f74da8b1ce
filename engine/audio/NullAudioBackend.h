#pragma once
// Audio without a device: headless runs, the simulator, tests. Sources keep every setting and
// advance their position with a clock, so game logic that waits for a sound to end still works.
#include "engine/audio/AudioSource.h"

#include <functional>

namespace engine {

/// A backend whose sources are silent but otherwise behave like real ones.
class NullAudioBackend : public IAudioBackend {
public:
    /// Seconds of a monotonic clock; the default is engine::Time::UnscaledTime().
    using Clock = std::function<double()>;

    /// A backend timed by the engine's unscaled clock.
    NullAudioBackend();
    /// A backend timed by the given clock (tests step it by hand).
    explicit NullAudioBackend(Clock clock);

    /// "null".
    const char* BackendName() const override { return "null"; }
    /// A silent source timed by this backend's clock.
    std::unique_ptr<IAudioSource> CreateSource() override;
    /// Reads the WAV or OGG file off the main thread and finishes on the main thread with a clip
    /// that carries the file's length, channels and rate (no samples are decoded). Missing or
    /// unreadable files finish with no asset.
    std::shared_ptr<AudioClipRequest> LoadClipAsync(std::string_view path) override;
    /// Nothing to re-open; always true.
    bool ResetDevice() override { return true; }

    /// Facts of an audio file read from its header; false when the bytes are not WAV or Ogg Vorbis.
    static bool ReadAudioFacts(const std::string& bytes, float& outLength, int& outChannels, int& outFrequency);

private:
    Clock clock_;
};

}  // namespace engine
