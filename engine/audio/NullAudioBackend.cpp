#include "engine/audio/NullAudioBackend.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Position is derived from the clock on every read, so nothing has to pump the sources; every
// change first folds the time played so far into the stored position.
class NullAudioSource final : public IAudioSource {
public:
    explicit NullAudioSource(NullAudioBackend::Clock clock) : clock_(std::move(clock)) {}

    void Play() override {
        if (!clip_) return;
        Settle();
        if (running_ && !paused_) position_ = 0;
        running_ = true;
        paused_ = false;
    }
    void Stop() override {
        running_ = paused_ = false;
        position_ = 0;
    }
    void Pause() override {
        Settle();
        if (running_) paused_ = true;
    }
    void UnPause() override {
        Settle();
        paused_ = false;
    }

    void SetGain(float g) override { gain_ = g < 0 ? 0 : g; }
    float Gain() const override { return gain_; }
    void SetPitch(float p) override {
        Settle();
        pitch_ = p <= 0 ? 0.01f : p;
    }
    float Pitch() const override { return pitch_; }
    void SetLoop(bool loop) override {
        Settle();
        loop_ = loop;
    }
    bool Loop() const override { return loop_; }
    void SetClip(std::shared_ptr<AudioClip> clip) override {
        Stop();
        clip_ = std::move(clip);
    }
    const std::shared_ptr<AudioClip>& Clip() const override { return clip_; }

    float Time() const override {
        double pos = 0;
        bool running = Advance(pos);
        return running || paused_ ? static_cast<float>(pos) : 0.0f;
    }
    void SetTime(float seconds) override {
        if (!clip_) return;
        Settle();
        position_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip_->Length()));
    }
    bool IsPlaying() const override {
        double pos = 0;
        return Advance(pos) && !paused_;
    }

private:
    // Where playback is now; false once a one-shot has run past its end.
    bool Advance(double& pos) const {
        pos = position_;
        if (!clip_ || !running_) return false;
        if (!paused_) pos += std::max(0.0, clock_() - since_) * pitch_;
        double length = clip_->Length();
        if (loop_) {
            pos = length > 0 ? std::fmod(pos, length) : 0.0;
            return true;
        }
        if (pos >= length) {
            pos = 0;
            return false;
        }
        return true;
    }
    void Settle() {
        double pos = 0;
        bool running = Advance(pos);
        if (running_ && !running) paused_ = false;
        running_ = running;
        position_ = pos;
        since_ = clock_();
    }

    NullAudioBackend::Clock clock_;
    std::shared_ptr<AudioClip> clip_;
    float gain_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool running_ = false;  // started and not stopped (may be paused)
    bool paused_ = false;
    double position_ = 0;   // clip seconds at since_
    double since_ = 0;
};

std::uint32_t ReadU32(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t ReadU16(const std::string& b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::uint64_t ReadU64(const std::string& b, size_t at) {
    return static_cast<std::uint64_t>(ReadU32(b, at)) | (static_cast<std::uint64_t>(ReadU32(b, at + 4)) << 32);
}

bool ReadWav(const std::string& b, float& length, int& channels, int& frequency) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    int bytesPerFrame = 0;
    // Offsets in 64 bits: a chunk size near 4 GB wrapped the 32-bit sum back to the same chunk
    // (a 20-byte file hung the loader). Each step moves at least one header forward.
    std::uint64_t at = 12;
    while (at + 8 <= b.size()) {
        std::uint32_t size = ReadU32(b, at + 4);
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 16 <= b.size()) {
            channels = ReadU16(b, at + 10);
            frequency = static_cast<int>(ReadU32(b, at + 12));
            bytesPerFrame = ReadU16(b, at + 20);
        } else if (b.compare(at, 4, "data") == 0) {
            if (channels <= 0 || frequency <= 0 || bytesPerFrame <= 0) return false;
            // A streamed WAV may carry a too-large size; what is present is what plays.
            std::uint64_t present = std::min<std::uint64_t>(size, b.size() - (at + 8));
            length = static_cast<float>(static_cast<double>(present / bytesPerFrame) / frequency);
            return true;
        }
        at += std::uint64_t(8) + size + (size & 1);
    }
    return false;
}

bool ReadOgg(const std::string& b, float& length, int& channels, int& frequency) {
    // First page: the Vorbis identification header; the last page's granule is the sample count.
    if (b.size() < 58 || b.compare(0, 4, "OggS") != 0) return false;
    size_t segments = static_cast<unsigned char>(b[26]);
    size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || b.compare(packet + 1, 6, "vorbis") != 0) return false;
    channels = static_cast<unsigned char>(b[packet + 11]);
    frequency = static_cast<int>(ReadU32(b, packet + 12));
    if (channels <= 0 || frequency <= 0) return false;
    // A granule of all ones marks a page on which no packet ends (or a truncated tail): take the
    // last page before it that has one. The first page's granule is 0, so the walk ends there.
    for (size_t last = b.rfind("OggS"); last != std::string::npos && last > 0; last = b.rfind("OggS", last - 1)) {
        if (last + 14 > b.size()) continue;
        std::uint64_t granule = ReadU64(b, last + 6);
        if (granule == ~std::uint64_t(0)) continue;
        length = static_cast<float>(static_cast<double>(granule) / frequency);
        return true;
    }
    length = 0;  // only the identification page
    return true;
}

}  // namespace

NullAudioBackend::NullAudioBackend() : NullAudioBackend([] { return Time::UnscaledTime(); }) {}
NullAudioBackend::NullAudioBackend(Clock clock) : clock_(std::move(clock)) {}

std::unique_ptr<IAudioSource> NullAudioBackend::CreateSource() { return std::make_unique<NullAudioSource>(clock_); }

bool NullAudioBackend::ReadAudioFacts(const std::string& bytes, float& outLength, int& outChannels, int& outFrequency) {
    outLength = 0;
    outChannels = 0;
    outFrequency = 0;
    return ReadWav(bytes, outLength, outChannels, outFrequency) || ReadOgg(bytes, outLength, outChannels, outFrequency);
}

std::shared_ptr<AudioClipRequest> NullAudioBackend::LoadClipAsync(std::string_view pathView) {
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
    Resources::RunInBackground([request, path, file] {
        auto bytes = std::make_shared<std::string>();
        bool ok = Resources::ReadFile(file, *bytes);
        MainThreadQueue::Post([request, path, file, bytes, ok] {
            float length = 0;
            int channels = 0, frequency = 0;
            if (!ok) {
                Log::ErrorF("Audio: cannot read \"{}\"", file);
            } else if (!ReadAudioFacts(*bytes, length, channels, frequency)) {
                Log::ErrorF("Audio: \"{}\" is not a WAV or Ogg Vorbis file", file);
            } else {
                request->SetAsset(std::make_shared<AudioClip>(path, length, channels, frequency));
            }
            request->MarkDone();
        });
    });
    return request;
}

namespace {
std::unique_ptr<IAudioBackend>& Installed() {
    static std::unique_ptr<IAudioBackend> backend;
    return backend;
}
}  // namespace

void AudioBackend::Set(std::unique_ptr<IAudioBackend> backend) { Installed() = std::move(backend); }

IAudioBackend& AudioBackend::Get() {
    auto& b = Installed();
    if (!b) b = std::make_unique<NullAudioBackend>();
    return *b;
}

}  // namespace engine
