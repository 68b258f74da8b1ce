#pragma once
// The framework's audio player: two music channels, a configurable number of effect channels, a
// clip cache with least-recently-used eviction, a master level with timed fades and per-channel
// fades. Every level is in dB and they add up: channel + group (effects or music) + master; the
// source gets the linear gain 10^(dB/20). Driven by the services hub: ManualStart once, then
// ManualUpdate(deltaTime) once per rendered frame. Main thread only.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vimmo {

class SoundManager : public engine::Component {
    ZB_COMPONENT(SoundManager)
public:
    /// Returned by PlaySe when nothing was played.
    static constexpr int NoChannel = -2147483647;
    /// Overlap value that makes a music request wait for the current music to end.
    static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
    /// "Never ends" for EstimatedEndTime (looping channels).
    static constexpr double EndOfTime = std::numeric_limits<double>::max();

    /// One clip of the cache, shared by the channels that play it.
    class Clip {
    public:
        /// A clip named by its path under the root, not loaded yet.
        explicit Clip(std::string name, bool useNativeAudio) : name_(std::move(name)), useNativeAudio_(useNativeAudio) {}
        /// The name it was requested by (path under the manager's asset root).
        const std::string& Name() const { return name_; }
        /// Why loading failed; empty while loading or when loaded.
        const std::string& Exception() const { return exception_; }
        /// The loaded audio, or null while loading or after a failure.
        const std::shared_ptr<engine::AudioClip>& AudioClip() const { return audioClip_; }
        /// No audio yet and no failure.
        bool Loading() const { return !audioClip_ && exception_.empty(); }
        /// Length of the audio in seconds, 0 without audio.
        float Length() const { return audioClip_ ? audioClip_->Length() : 0.0f; }
        /// Held by at least one channel (or by a caller through Load).
        bool Referenced() const { return referenceCount > 0; }
        /// Carried for callers; has no effect on playback.
        bool UseNativeAudio() const { return useNativeAudio_; }
        /// Number of holders.
        int ReferenceCount() const { return referenceCount; }

    private:
        friend class SoundManager;
        int referenceCount = 0;
        std::shared_ptr<engine::AudioClipRequest> loadRequest;
        std::string name_;
        bool useNativeAudio_ = false;
        std::string exception_;
        std::shared_ptr<engine::AudioClip> audioClip_;
        std::list<Clip*>::iterator listNode;  // its place in ClipManager::rankedClips
        bool inList = false;
    };

    /// The cache of clips by name, most recently requested first.
    class ClipManager {
    public:
        /// A cache loading "rootPath/name" for each name; keeps cacheSize unreferenced clips.
        ClipManager(const std::string& rootPath, int cacheSize);
        ~ClipManager();
        ClipManager(const ClipManager&) = delete;
        ClipManager& operator=(const ClipManager&) = delete;

        /// The cached clip of that name (moved to the front), or a new one whose load starts now.
        /// A load the backend has already finished is settled at once.
        std::shared_ptr<Clip> Load(const std::string& name, bool useNativeAudio);
        /// Remove a clip from the cache and release its audio.
        void Unload(const std::shared_ptr<Clip>& clip);
        /// Drop one reference of the named clip; unload it when none is left and it is not loading.
        void TryUnload(const std::string& name);
        /// Unload every clip, front to back, that has no references and is not loading.
        void UnloadUnused();
        /// True while the named clip is cached and still loading.
        bool IsLoading(const std::string& name) const;
        /// Length in seconds of the named clip; 0 when unknown or not loaded.
        float GetClipLength(const std::string& name) const;
        /// Settle finished loads, then evict least recently requested clips over the cache size.
        void ManualUpdate(float deltaTime);
        /// Unload everything.
        void Dispose();
        /// Number of cached clips.
        int Count() const { return static_cast<int>(clips.size()); }
        /// The cached clip of that name, or null (tests, tools).
        std::shared_ptr<Clip> Find(std::string_view name) const;
        /// Cached names, most recently requested first (tests, tools).
        std::vector<std::string> RankedNames() const;

    private:
        void SettleLoad(Clip& clip);

        std::map<std::string, std::shared_ptr<Clip>, std::less<>> clips;
        std::list<Clip*> rankedClips;
        int cacheSize;
        std::string rootPath;
    };

    /// One playback voice with its own level and fade.
    class Channel {
    public:
        /// A free channel playing through source; object is its scene object, or null.
        Channel(std::unique_ptr<engine::IAudioSource> source, engine::GameObject* object);
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        /// Started and not yet stopped or ended.
        bool Playing() const { return playing; }
        /// Waiting to start, or playing.
        bool Busy() const { return playRequested || playing; }
        /// The clip held (one reference), or null.
        const std::shared_ptr<SoundManager::Clip>& HeldClip() const { return clip; }
        /// The held clip's name, or empty.
        const std::string& ClipName() const;
        /// Channels never fail on their own; always empty.
        const std::string& Exception() const;
        /// The requested level in dB, capped at 0.
        float BaseVolume() const { return baseVolume; }
        /// The level in dB last given to the source (own level plus modifiers).
        float Volume() const { return volume; }
        /// The channel's own current level in dB (moves during fades).
        float FadedVolume() const { return fadedVolume; }
        /// When a one-shot is expected to end (seconds on the engine's unscaled clock);
        /// EndOfTime for looping requests.
        double EstimatedEndTime() const { return estimatedEndTime; }
        /// The source's playback position, seconds.
        float Time() const { return source->Time(); }
        /// The source's loop flag.
        bool Looping() const { return source->Loop(); }
        /// Held paused until released (a reserved music).
        bool Paused() const { return paused; }
        /// The audio source.
        engine::IAudioSource& Source() const { return *source; }
        /// Its scene object, or null when the manager has none.
        engine::GameObject* Object() const { return object.Get(); }

        /// Start clip after delay (seconds) at baseVolume dB, optionally fading in over
        /// fadeDuration; volumeModifier is the group plus master level.
        void RequestPlay(const std::shared_ptr<SoundManager::Clip>& clip, float baseVolume, float volumeModifier,
                         bool loop, float pitch, float delay, float fadeDuration, bool startWithPaused, float silenceDb);
        /// Advance start delay, fade and level; restart a looping source that was cut off.
        void Update(float deltaTime, float volumeModifier, float silenceDb);
        /// Fade to silence over duration seconds, then stop (0: at the next non-zero step).
        void FadeOut(float duration, float silenceDb);
        /// Stop now and release the clip.
        void StopImmediately();
        /// Set the own level in dB (fades continue from it).
        void SetVolume(float db);
        /// Set the playback rate.
        void SetPitch(float pitch) { source->SetPitch(pitch); }
        /// Release a pause (the reserved music starts at the next update).
        void SetPaused(bool p) { paused = p; }
        /// Stop and release the clip; destroyObject also removes the channel's scene object.
        void Dispose(bool destroyObject);

    private:
        std::unique_ptr<engine::IAudioSource> source;
        engine::Ref<engine::GameObject> object;
        std::shared_ptr<SoundManager::Clip> clip;
        bool playing = false;
        bool playRequested = false;
        bool actuallyStarted = false;
        bool paused = false;
        float delay = 0;
        float fadeSpeed = 0;     // dB per second, 0 = no fade
        float fadedVolume = 0;   // dB
        float baseVolume = 0;    // dB
        float volume = 0;        // dB
        float lastTime = 0;
        double estimatedEndTime = 0;
    };

    SoundManager();
    ~SoundManager() override;

    /// Authored settings.
    void Reflect(engine::FieldList& f) override;

    /// Create the channels (as child objects when attached to one) and the clip cache, and
    /// become the Instance. Call once before anything else.
    void ManualStart();
    /// Once per rendered frame: clip loads, master fade, channel fades and starts, reservations.
    void ManualUpdate(float deltaTime);
    /// Release channels and clips; the manager must not be used afterwards.
    void Dispose();

    /// The running manager, or null.
    static SoundManager* Instance() { return instance; }

    /// Play an effect; returns the channel used or NoChannel. volume is the channel's own level
    /// in dB; stopSame restarts a channel already playing the same clip.
    int PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = false, float pitch = 1,
               float delay = 0, bool useNativeAudio = false);
    /// Change music, fading the current one out over fadeOutDuration and the new one in over
    /// fadeInDuration; overlapDuration starts the new one that much before the old has faded
    /// (negative: a gap). ignoreSame keeps a music of the same name going.
    void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0.5f,
                 float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
    /// Queue a music that starts once the current one has ended by itself.
    void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                    bool ignoreSame = true);
    /// Fade the music out over fadeDuration seconds.
    void StopBgm(float fadeDuration = 0.5f);

    /// Fade one effect channel out; out-of-range indexes are ignored.
    void StopSe(int channelIndex, float fadeDuration = 0);
    /// Fade out every effect channel playing the named clip.
    void StopSe(const std::string& name, float fadeDuration = 0);
    /// Stop at once every looping effect channel.
    void StopAllLoopSe();
    /// Stop at once every effect channel.
    void StopAllSe();
    /// Stop music (at once, or over 0.5 s) and every effect.
    void StopAll(bool immediately);

    /// Set an effect channel's playback rate; out-of-range indexes are ignored.
    void SetSePitch(int channelIndex, float pitch);
    /// Set an effect channel's own level in dB; out-of-range indexes are ignored.
    void SetSeVolume(int channelIndex, float volume);

    /// The master level in dB.
    float MasterVolume() const { return masterVolume; }
    /// Set the master level in dB; cancels a running master fade.
    void SetMasterVolume(float db);
    /// Move the master level to targetVolume dB over duration seconds (at once when <= 0).
    void FadeMasterVolume(float targetVolume, float duration);
    /// The music group level in dB.
    float BgmVolume() const { return bgmVolume; }
    /// Set the music group level in dB.
    void SetBgmVolume(float db) { bgmVolume = db; }
    /// The effects group level in dB.
    float SeVolume() const { return seVolume; }
    /// Set the effects group level in dB.
    void SetSeVolume(float db) { seVolume = db; }
    /// The level treated as silence, dB.
    float SilenceThresholdDb() const { return silenceDb; }
    /// Number of effect channels.
    int SeChannelCount() const { return seChannelCount; }
    /// Resource folder prefix of clip names.
    const std::string& AssetRootPath() const { return assetRootPath; }
    /// Unreferenced clips kept loaded.
    int ClipCacheSize() const { return clipCacheSize; }

    /// Either music channel is playing.
    bool BgmPlaying() const;
    /// The current music is playing and loops.
    bool BgmLooping() const;
    /// The current music's clip name, or empty.
    const std::string& BgmName() const;

    /// True while the named clip is loading.
    bool IsClipLoading(const std::string& name) const;
    /// True while any of the named clips is loading.
    bool IsAnyClipLoading(const std::vector<std::string>& names) const;
    /// Start loading clips ahead of their first play.
    void Preload(const std::vector<std::string>& names, bool useNativeAudio = false);
    /// Start loading one clip ahead of its first play.
    void Preload(const std::string& name, bool useNativeAudio = false);
    /// Release every cached clip no channel holds.
    void UnloadUnused();
    /// Re-open the audio output (after a full-screen ad); false when the device failed.
    bool ResetAudioDevice();

    /// 20 log10(value) for value > 0, else the lowest finite float.
    static float ToDecibel(float value);
    /// 10^(decibel / 20).
    static float FromDecibel(float decibel);

    /// Effect channel i (0 .. SeChannelCount - 1).
    const Channel& SeChannel(int i) const { return *seChannels[static_cast<size_t>(i)]; }
    /// Music channel i (0 or 1).
    const Channel& BgmChannel(int i) const { return *bgmChannels[static_cast<size_t>(i)]; }
    /// The music channel the next music request uses (the other one is the current music).
    int NextBgmChannelIndex() const { return nextBgmChannelIndex; }
    /// A reserved music waits for the current one to end.
    bool BgmReserved() const { return bgmReserved; }
    /// The clip cache (null before ManualStart).
    ClipManager* GetClipManager() const { return clipManager.get(); }

private:
    void RequestBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                    float overlapDuration, bool ignoreSame);
    std::unique_ptr<Channel> MakeChannel(const std::string& objectName);
    Channel& CurrentBgm() const { return *bgmChannels[static_cast<size_t>(1 - nextBgmChannelIndex)]; }

    // Authored settings.
    int seChannelCount = 4;
    float masterVolume = 0;
    float bgmVolume = 0;
    float seVolume = 0;
    std::string assetRootPath;
    float silenceDb = -80;
    int clipCacheSize = 32;

    // Run-time state.
    std::vector<std::unique_ptr<Channel>> seChannels;
    std::vector<std::unique_ptr<Channel>> bgmChannels;
    int nextBgmChannelIndex = 0;
    std::unique_ptr<ClipManager> clipManager;
    bool bgmReserved = false;
    float masterVolumeFadeStart = 0;
    float masterVolumeFadeDuration = 0;
    float masterVolumeFadeTarget = 0;
    float masterVolumeFadeTimer = 0;

    static inline SoundManager* instance = nullptr;
};

}  // namespace Quarn::Vimmo
