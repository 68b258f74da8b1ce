#pragma once
// The audio backend on OpenAL Soft: one device and context, sources as OpenAL sources, clips
// decoded by libsndfile (WAV and Ogg Vorbis) on a worker thread and uploaded on the main thread.
// Without a sound card, OpenAL Soft's null or wave output can serve (ALSOFT_DRIVERS, ALSOFT_CONF).
#include "engine/audio/AudioSource.h"

namespace engine {

/// OpenAL Soft device, sources and clip loading.
class OpenAlBackend : public IAudioBackend {
public:
    OpenAlBackend() = default;
    ~OpenAlBackend() override;

    /// Open the default output device; false with one line logged (info when there is no device,
    /// an error when the device fails), and callers fall back to the null backend.
    bool Open();
    /// Close the device; sources made before stay usable but silent.
    void Close();
    /// True while a device is open.
    bool IsOpen() const { return device_ != nullptr; }

    /// "openal".
    const char* BackendName() const override { return "openal"; }
    std::unique_ptr<IAudioSource> CreateSource() override;
    std::shared_ptr<AudioClipRequest> LoadClipAsync(std::string_view path) override;
    /// Reset the device in place (ALC_SOFT_HRTF's reset), else close and reopen it.
    bool ResetDevice() override;

    /// Decode a WAV or Ogg file into interleaved 16-bit samples; false with outError set.
    static bool DecodeFile(const std::string& file, std::vector<short>& outSamples, int& outChannels, int& outFrequency, std::string& outError);

private:
    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
};

}  // namespace engine
