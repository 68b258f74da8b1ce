/*
 * Plays and loads sound through OpenAL, with one process-wide flag telling sources and clip
 * buffers whether a context is there to call. Opening creates the device and context before
 * raising that flag, and closing lowers it before tearing them down. A clip load decodes on a
 * background task, then posts the upload to the main thread, where the request receives its clip
 * and is marked done. Sources remember gain, pitch, loop and clip themselves, so the getters
 * answer even when no voice could be obtained.
 */
#include "engine/audio/openal/OpenAlBackend.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Resources.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

// Set while a context is current: buffers and sources freed after the device closed only
// forget their names.
std::atomic<bool> gAlive{false};

/// An OpenAL buffer owned by a clip.
struct ClipBuffer {
    ALuint buffer = 0;
    ~ClipBuffer() {
        // A zero name means generation never succeeded, so there is nothing to delete.
        if (buffer && gAlive) alDeleteBuffers(1, &buffer);
    }
};

class OpenAlSource final : public IAudioSource {
public:
    OpenAlSource() {
        if (!gAlive) return;
        // Reading the error clears any left by earlier calls, so the check below reflects
        // alGenSources alone.
        alGetError();
        alGenSources(1, &source_);
        if (alGetError() != AL_NO_ERROR) source_ = 0;  // out of voices: keep state, stay silent
    }
    ~OpenAlSource() override {
        if (source_ && gAlive) {
            alSourceStop(source_);
            // OpenAL refuses to delete a buffer still attached to a source. The clip_ member is
            // released only after this body, so by then the source has let go of it.
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
        }
    }

    void Play() override {
        if (!clip_ || !Live()) return;
        // Read before alSourcePlay, which changes the state: a playing source restarts from the
        // beginning, a paused one resumes where it was, and only the remaining states take the
        // pending seek.
        ALint state = State();
        if (state == AL_PLAYING) {
            alSourceRewind(source_);
            pending_ = 0;
        }
        alSourcePlay(source_);
        // A seek made while stopped applies from the start of playback.
        if (pending_ > 0 && state != AL_PAUSED) alSourcef(source_, AL_SEC_OFFSET, pending_);
        pending_ = 0;
    }
    void Stop() override {
        if (!Live()) return;
        alSourceStop(source_);
        alSourceRewind(source_);
        pending_ = 0;
    }
    void Pause() override {
        if (Live() && State() == AL_PLAYING) alSourcePause(source_);
    }
    void UnPause() override {
        if (Live() && State() == AL_PAUSED) alSourcePlay(source_);
    }
    void SetGain(float g) override {
        gain_ = g < 0 ? 0 : g;
        if (Live()) alSourcef(source_, AL_GAIN, gain_);
    }
    float Gain() const override { return gain_; }
    void SetPitch(float p) override {
        // OpenAL requires a pitch above zero, so 0 or -1 becomes 0.01.
        pitch_ = p <= 0 ? 0.01f : p;
        if (Live()) alSourcef(source_, AL_PITCH, pitch_);
    }
    float Pitch() const override { return pitch_; }
    void SetLoop(bool loop) override {
        loop_ = loop;
        if (Live()) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    bool Loop() const override { return loop_; }
    void SetClip(std::shared_ptr<AudioClip> clip) override {
        // A clip of another backend carries no OpenAL buffer: keep it, play nothing.
        clip_ = std::move(clip);
        if (!Live()) return;
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        auto* buf = clip_ ? static_cast<ClipBuffer*>(clip_->BackendData()) : nullptr;
        if (buf && buf->buffer) alSourcei(source_, AL_BUFFER, ALint(buf->buffer));
        alSourceRewind(source_);
        pending_ = 0;
    }
    const std::shared_ptr<AudioClip>& Clip() const override { return clip_; }
    float Time() const override {
        if (!Live() || !clip_) return 0;
        ALint state = State();
        // A stopped source reports the seek waiting for it: after SetTime(3) on a stopped
        // ten-second clip this returns 3, and after playback runs out it returns 0.
        if (state != AL_PLAYING && state != AL_PAUSED) return pending_;
        ALfloat t = 0;
        alGetSourcef(source_, AL_SEC_OFFSET, &t);
        return t;
    }
    void SetTime(float seconds) override {
        if (!Live() || !clip_) return;
        float len = clip_->Length();
        // Kept just below the end because OpenAL rejects an offset outside the buffer. For a
        // ten-second clip, 12 becomes 9.999 and -1 becomes 0; a clip of zero length always gives
        // 0.
        float t = std::clamp(seconds, 0.0f, len > 0 ? len * 0.9999f : 0.0f);
        ALint state = State();
        // OpenAL reads 0 back from a source that is not playing, so a stopped seek is kept here.
        if (state == AL_PLAYING || state == AL_PAUSED) alSourcef(source_, AL_SEC_OFFSET, t);
        else pending_ = t;
    }
    bool IsPlaying() const override { return Live() && State() == AL_PLAYING; }

private:
    bool Live() const { return source_ != 0 && gAlive; }
    ALint State() const {
        // The preset value is what callers get if the query fails and writes nothing.
        ALint s = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &s);
        return s;
    }
    ALuint source_ = 0;
    std::shared_ptr<AudioClip> clip_;
    float gain_ = 1, pitch_ = 1;
    float pending_ = 0;  // seek made while stopped
    bool loop_ = false;
};

}  // namespace

OpenAlBackend::~OpenAlBackend() { Close(); }

bool OpenAlBackend::Open() {
    if (device_) return true;
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        // A machine without sound is normal (servers, containers); the caller goes on silent.
        Log::Info("OpenAlBackend: no audio output device");
        return false;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    // The context may be missing or may exist but fail to become current, so cleanup destroys it
    // only when it exists, then closes the device.
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::Error("OpenAlBackend: the audio device refused a context");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    device_ = dev;
    context_ = ctx;
    gAlive = true;
    const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    Log::InfoF("OpenAlBackend: opened \"{}\"", name ? name : "");
    return true;
}

void OpenAlBackend::Close() {
    if (!device_) return;
    // Lowered first, so that sources and buffers destroyed from here on skip their OpenAL calls.
    // The context is then released as current before it is destroyed, and the device closes last
    // because the context belongs to it.
    gAlive = false;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
    device_ = context_ = nullptr;
}

std::unique_ptr<IAudioSource> OpenAlBackend::CreateSource() { return std::make_unique<OpenAlSource>(); }

bool OpenAlBackend::DecodeFile(const std::string& file, std::vector<short>& out, int& channels, int& frequency, std::string& error) {
    SF_INFO info{};
    // libsndfile expects the info structure zeroed when opening for reading, hence the braces
    // above.
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    // The frame limit also keeps the upload size within a 32-bit ALsizei: 2^28 stereo frames of
    // 16-bit samples take 2^30 bytes.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0 || info.frames > (sf_count_t(1) << 28)) {
        error = "unsupported channel count, rate or length";
        sf_close(f);
        return false;
    }
    out.resize(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_short(f, out.data(), info.frames);
    sf_close(f);
    // The read counts frames, not samples, and may fall short of the header. If 1000 stereo frames
    // are announced and 900 arrive, 1800 samples remain; a negative count leaves none.
    out.resize(size_t(got < 0 ? 0 : got) * size_t(info.channels));
    channels = info.channels;
    frequency = info.samplerate;
    return true;
}

std::shared_ptr<AudioClipRequest> OpenAlBackend::LoadClipAsync(std::string_view pathView) {
    auto request = std::make_shared<AudioClipRequest>();
    std::string path(pathView);
    if (!Resources::CheckPath(path)) {  // logs the refusal
        request->MarkDone();
        return request;
    }
    std::string file = Resources::ResolveFile(path, {".wav", ".ogg"});
    if (file.empty()) {
        request->MarkDone();
        return request;
    }
    // The task owns copies of the strings, since the caller's view may be gone by the time it
    // runs, and its share of the request keeps that alive.
    Resources::RunInBackground([request, path, file] {
        auto samples = std::make_shared<std::vector<short>>();
        int channels = 0, frequency = 0;
        std::string error;
        bool ok = DecodeFile(file, *samples, channels, frequency, error);
        // Samples are held by shared pointer, so copying this closure does not copy the audio.
        MainThreadQueue::Post([=] {
            if (!ok) {
                Log::ErrorF("OpenAlBackend: {} cannot be decoded: {}", file, error);
            } else if (gAlive) {
                auto buf = std::make_shared<ClipBuffer>();
                alGetError();
                alGenBuffers(1, &buf->buffer);
                alBufferData(buf->buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples->data(),
                             ALsizei(samples->size() * sizeof(short)), frequency);
                // On failure buf is not handed to a clip, so its destructor deletes whatever name
                // was generated.
                if (alGetError() != AL_NO_ERROR) {
                    Log::ErrorF("OpenAlBackend: {} could not be uploaded", file);
                } else {
                    // Samples are divided by channels first: 88200 stereo samples at 44100 Hz are
                    // 44100 frames, or one second.
                    float len = float(samples->size() / size_t(channels)) / float(frequency);
                    request->SetAsset(std::make_shared<AudioClip>(path, len, channels, frequency, buf));
                }
            }
            // Reached on every outcome and after SetAsset, so whoever sees the request done also
            // sees its clip, if there is one.
            request->MarkDone();
        });
    });
    return request;
}

bool OpenAlBackend::ResetDevice() {
    if (!device_) return Open();
    auto* dev = static_cast<ALCdevice*>(device_);
    if (alcIsExtensionPresent(dev, "ALC_SOFT_HRTF")) {
        auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(dev, "alcResetDeviceSOFT"));
        if (reset && reset(dev, nullptr)) return true;
    }
    // No in-place reset: the context stays, so buffers and sources survive; report the device state.
    ALCint connected = 1;
    // Without this extension the preset 1 stands and the device counts as connected.
    if (alcIsExtensionPresent(dev, "ALC_EXT_disconnect")) alcGetIntegerv(dev, ALC_CONNECTED, 1, &connected);
    if (!connected) Log::Error("OpenAlBackend: the audio device is gone and could not be reset");
    return connected != 0;
}

}  // namespace engine
