// One playback channel of the sound manager.
#include "services/sound/SoundManager.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace Quarn::Vimmo {
namespace {
// Returned by reference from ClipName and Exception, so it has to outlive the call.
const std::string kEmpty;
}

SoundManager::Channel::Channel(std::unique_ptr<engine::IAudioSource> s, engine::GameObject* o)
    : source(std::move(s)), object(o) {}

SoundManager::Channel::~Channel() {
    // StopImmediately uses source unchecked, so a channel without one must skip it.
    if (source) StopImmediately();
}

const std::string& SoundManager::Channel::ClipName() const { return clip ? clip->Name() : kEmpty; }

const std::string& SoundManager::Channel::Exception() const { return kEmpty; }

void SoundManager::Channel::RequestPlay(const std::shared_ptr<SoundManager::Clip>& c, float requestedVolume,
                                        float volumeModifier, bool loop, float pitch, float startDelay,
                                        float fadeDuration, bool startWithPaused, float silenceDb) {
    if (!c || !c->Exception().empty()) return;
    // Gives back the previous clip's reference and clears the play flags before the new request is
    // stored.
    StopImmediately();
    baseVolume = volume = std::min(requestedVolume, 0.0f);
    source->SetLoop(loop);
    source->SetPitch(pitch);
    clip = c;
    ++clip->referenceCount;
    playRequested = true;
    if (fadeDuration <= 0) {
        fadeSpeed = 0;
        fadedVolume = requestedVolume;
    } else {
        // Speed in dB per second: from -80 to -20 over 3 seconds gives +20.
        fadeSpeed = (requestedVolume - silenceDb) / fadeDuration;
        fadedVolume = silenceDb;
    }
    source->SetGain(FromDecibel(fadedVolume + volumeModifier));
    delay = startDelay;
    paused = startWithPaused;
    // A zero step starts a ready clip within this call without moving the fade; a delayed or
    // loading one stays waiting.
    Update(0, volumeModifier, silenceDb);
    // Update may have dropped clip after a failed load, so the length comes from c.
    estimatedEndTime = loop ? EndOfTime : engine::Time::UnscaledTime() + static_cast<double>(c->Length());
}

void SoundManager::Channel::Update(float deltaTime, float volumeModifier, float silenceDb) {
    if (paused) return;
    if (playRequested) {
        // The old delay is tested, so the start comes one update after the delay runs out: with
        // 0.1 s left and steps of 0.06, the third update plays. The delay also runs down while the
        // clip loads.
        float oldDelay = delay;
        delay -= deltaTime;
        if (oldDelay > 0 || clip->Loading()) return;
        playRequested = false;
        if (clip->AudioClip()) {
            source->SetClip(clip->AudioClip());
            source->Play();
            playing = true;
        } else {
            StopImmediately();  // failed load: free the channel and the clip reference
            return;
        }
    }
    if (!playing) return;

    // A zero step leaves the level alone: an instant fade-out (speed -inf) must not turn into NaN.
    if (fadeSpeed != 0 && deltaTime > 0) {
        fadedVolume = std::clamp(fadedVolume + fadeSpeed * deltaTime, silenceDb, 0.0f);
        if (fadeSpeed < 0 && fadedVolume <= silenceDb) {
            StopImmediately();
            return;
        }
        // A fade-in ends at the requested level, not at 0 dB.
        if (fadeSpeed > 0 && fadedVolume >= baseVolume) {
            fadedVolume = baseVolume;
            fadeSpeed = 0;
        }
    }

    float level = fadedVolume + volumeModifier;
    // volume holds the last level sent, so the source is left alone while the level stays the
    // same.
    if (level != volume) {
        volume = level;
        source->SetGain(FromDecibel(level));
    }
    if (source->IsPlaying()) {
        lastTime = source->Time();
        // A source that has not moved yet is not taken for one that ended.
        if (lastTime != 0) actuallyStarted = true;
    } else if (actuallyStarted) {
        // Cut off from outside (a device reset): loops resume where they were, one-shots end.
        if (source->Loop()) {
            source->SetTime(lastTime);
            source->Play();
        } else {
            // A one-shot that simply reached its end is released here too.
            StopImmediately();
        }
    }
}

void SoundManager::Channel::FadeOut(float duration, float silenceDb) {
    if (!Busy()) return;
    if (!playing) {  // still waiting to start: there is nothing audible to fade
        StopImmediately();
        return;
    }
    // The slope uses the full range from baseVolume, not the current level: -20 to -80 over 3 s
    // gives -20 dB/s, so a fade-out begun at -50 takes 1.5 s.
    float range = baseVolume - silenceDb;
    fadeSpeed = duration > 0 && range > 0 ? -range / duration : -std::numeric_limits<float>::infinity();
}

void SoundManager::Channel::StopImmediately() {
    source->Stop();
    source->SetClip(nullptr);
    if (clip) {
        // ClipManager::TryUnload lowers the same counter, so it may be 0 already.
        if (clip->referenceCount > 0) --clip->referenceCount;
        clip.reset();
    }
    playRequested = false;
    actuallyStarted = false;
    playing = false;
    paused = false;
}

void SoundManager::Channel::SetVolume(float db) {
    // Changes the stored levels; the source gets the new gain at the next Update of a playing
    // channel.
    fadedVolume = db;
    baseVolume = std::min(db, 0.0f);
}

void SoundManager::Channel::Dispose(bool destroyObject) {
    StopImmediately();
    if (destroyObject && object) engine::Destroy(object.Get());
    object.Reset();
}

}  // namespace Quarn::Vimmo
