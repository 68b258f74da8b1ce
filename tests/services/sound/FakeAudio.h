#pragma once
// A scripted audio backend for the sound tests: sources record what they are told and play or
// end only when the test says so; clip loads finish when the test completes them.
#include "engine/audio/AudioSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sound_test {

class FakeSource : public engine::IAudioSource {
public:
    void Play() override {
        if (!clip) return;
        if (playing) time = 0;
        playing = true;
        paused = false;
        ++playCount;
    }
    void Stop() override {
        playing = paused = false;
        time = 0;
    }
    void Pause() override {
        if (playing) paused = true;
    }
    void UnPause() override { paused = false; }
    void SetGain(float g) override { gain = g; }
    float Gain() const override { return gain; }
    void SetPitch(float p) override { pitch = p; }
    float Pitch() const override { return pitch; }
    void SetLoop(bool l) override { loop = l; }
    bool Loop() const override { return loop; }
    void SetClip(std::shared_ptr<engine::AudioClip> c) override {
        Stop();
        clip = std::move(c);
    }
    const std::shared_ptr<engine::AudioClip>& Clip() const override { return clip; }
    float Time() const override { return time; }
    void SetTime(float s) override { time = s; }
    bool IsPlaying() const override { return playing && !paused; }

    /// Script: the one-shot reached its end (or the device cut it off).
    void End() { playing = false; time = 0; }

    std::shared_ptr<engine::AudioClip> clip;
    float gain = 1, pitch = 1, time = 0;
    bool loop = false, playing = false, paused = false;
    int playCount = 0;
};

/// A Resource that is not audio, for the wrong-type load.
class NotAudio : public engine::Resource {};

class FakeBackend : public engine::IAudioBackend {
public:
    const char* BackendName() const override { return "fake"; }
    std::unique_ptr<engine::IAudioSource> CreateSource() override { return std::make_unique<FakeSource>(); }
    std::shared_ptr<engine::AudioClipRequest> LoadClipAsync(std::string_view p) override {
        std::string path(p);
        auto r = std::make_shared<engine::AudioClipRequest>();
        requested.push_back(path);
        if (!deferred) Finish(r, path);
        else pending.emplace_back(path, r);
        return r;
    }
    bool ResetDevice() override {
        ++resets;
        return true;
    }

    /// Finish every load still open.
    void FinishAll() {
        for (auto& [path, r] : pending) Finish(r, path);
        pending.clear();
    }

    /// Clip lengths by full path; a path not listed is missing (unless it is in notAudio).
    std::map<std::string, float> lengths;
    std::vector<std::string> notAudio;
    bool deferred = false;
    std::vector<std::string> requested;
    int resets = 0;

private:
    void Finish(const std::shared_ptr<engine::AudioClipRequest>& r, const std::string& path) {
        auto it = lengths.find(path);
        if (it != lengths.end()) r->SetAsset(std::make_shared<engine::AudioClip>(path, it->second, 2, 44100));
        for (auto& n : notAudio)
            if (n == path) r->SetAsset(std::make_shared<NotAudio>());
        r->MarkDone();
    }
    std::vector<std::pair<std::string, std::shared_ptr<engine::AudioClipRequest>>> pending;
};

}  // namespace sound_test
