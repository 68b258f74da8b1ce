#pragma once
// The engine's audio contract: clips, sources and the backend that makes them. Game and services
// code talk only to these interfaces; the OpenAL Soft backend, the headless null backend and the
// test fakes implement them.
//
// Threading: every call here is main-thread only. Backends may decode on worker threads, but a
// clip request finishes (IsDone, Asset set) on the main thread, during the frame loop's drain of
// engine::MainThreadQueue.
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceLoader.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// Loaded audio data. The backend owns what it decoded through an opaque handle, freed when the
/// last reference to the clip goes. The clip's Name() is its resource path ("Sounds/Hit_01").
class AudioClip : public Resource {
public:
    AudioClip() = default;
    /// A clip of the given facts; backendData is the backend's buffer (an OpenAL buffer id, ...).
    AudioClip(std::string name, float lengthSeconds, int channels, int frequency, std::shared_ptr<void> backendData = {})
        : lengthSeconds_(lengthSeconds), channels_(channels), frequency_(frequency), backendData_(std::move(backendData)) {
        SetName(name);
        SetPath(std::move(name));
    }

    /// Duration at pitch 1, seconds.
    float Length() const { return lengthSeconds_; }
    /// Number of interleaved channels (1 mono, 2 stereo).
    int Channels() const { return channels_; }
    /// Sample rate, Hz.
    int Frequency() const { return frequency_; }
    /// The backend's data, or null; only the backend that made the clip may interpret it.
    void* BackendData() const { return backendData_.get(); }
    /// The owning handle of the backend's data.
    const std::shared_ptr<void>& BackendDataHandle() const { return backendData_; }
    /// Replace the backend's data (a backend re-uploading after a device reset).
    void SetBackendData(std::shared_ptr<void> data) { backendData_ = std::move(data); }

private:
    float lengthSeconds_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    std::shared_ptr<void> backendData_;
};

/// Pollable asynchronous clip load. Once IsDone(), Asset() is the loaded clip, or null when the
/// path is missing, refused or undecodable. Typed as a Resource on purpose: a loader that resolves
/// paths generically can hand back something that is not audio, and callers must check.
using AudioClipRequest = ResourceRequest<Resource>;

/// One playback voice.
///
/// Semantics every backend keeps (the sound manager relies on them):
/// - Play() starts from the current position; if the source is already playing it restarts
///   from 0. Without a clip it does nothing.
/// - Stop() ends playback and sets the position to 0. A one-shot that reaches its end behaves as
///   if stopped: IsPlaying() false, Time() 0. A looping source never ends by itself.
/// - Pause() holds the position (IsPlaying() false); UnPause() resumes a paused source only.
/// - SetClip() stops the source and sets the position to 0; the source keeps the clip alive.
/// - SetTime() seeks within the clip (clamped to 0..Length); it works stopped, paused or playing.
/// - Gain is linear (1 = unchanged, 0 = silent); negative values are stored as 0. Backends may
///   clamp values above 1 to what the device allows.
/// - Pitch is the playback rate (1 = normal); values <= 0 are stored as 0.01. Position advances
///   at Pitch() clip-seconds per second.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;

    /// Start or restart playback (see above).
    virtual void Play() = 0;
    /// Stop playback and rewind.
    virtual void Stop() = 0;
    /// Hold playback at the current position.
    virtual void Pause() = 0;
    /// Resume after Pause().
    virtual void UnPause() = 0;

    /// Set the linear gain.
    virtual void SetGain(float linearGain) = 0;
    /// The linear gain last set.
    virtual float Gain() const = 0;
    /// Set the playback rate.
    virtual void SetPitch(float pitch) = 0;
    /// The playback rate last set.
    virtual float Pitch() const = 0;
    /// Set whether playback wraps at the end.
    virtual void SetLoop(bool loop) = 0;
    /// Whether playback wraps at the end.
    virtual bool Loop() const = 0;
    /// Set the clip to play (null clears it).
    virtual void SetClip(std::shared_ptr<AudioClip> clip) = 0;
    /// The clip held, or null.
    virtual const std::shared_ptr<AudioClip>& Clip() const = 0;

    /// Playback position in clip seconds.
    virtual float Time() const = 0;
    /// Seek to a position in clip seconds.
    virtual void SetTime(float seconds) = 0;
    /// True while audibly playing (not paused, not ended, not stopped).
    virtual bool IsPlaying() const = 0;
};

/// Factory of sources and loader of clips for one audio device.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;

    /// Short name for logs ("openal", "null").
    virtual const char* BackendName() const = 0;
    /// A new stopped source with gain 1, pitch 1, no loop, no clip. Never null: a backend that
    /// runs out of device voices returns a source that keeps state but stays silent.
    virtual std::unique_ptr<IAudioSource> CreateSource() = 0;
    /// Start loading the clip at a resource path without extension ("Sounds/Hit_01"), looked up
    /// under engine::Resources roots with the backend's audio extensions (".wav", ".ogg"). Unsafe
    /// paths (Resources::IsSafePath) are refused. Never null; finishes on the main thread.
    virtual std::shared_ptr<AudioClipRequest> LoadClipAsync(std::string_view path) = 0;
    /// Re-open the output device with its current configuration (after a full-screen ad took
    /// the audio focus). Sources survive but may have stopped. False when the device failed.
    virtual bool ResetDevice() = 0;
};

/// The installed backend. Without one installed, a null backend serves (headless runs).
class AudioBackend {
public:
    /// Install a backend (null installs the null backend). Do it at start-up, before anything
    /// creates sources: sources must not outlive the backend that made them.
    static void Set(std::unique_ptr<IAudioBackend> backend);
    /// The installed backend.
    static IAudioBackend& Get();
};

}  // namespace engine
