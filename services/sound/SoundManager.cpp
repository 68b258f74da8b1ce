/*
 * Plays effects on a pool of channels and music on a pair, mixing channel, group and master levels
 * in dB. A play request checks its level against silence, picks a channel, gets a clip from the
 * cache and hands it to the channel. ManualUpdate then settles loads, advances the master fade,
 * updates the channels and releases a reserved music, in that order. Music alternates between its
 * two channels through nextBgmChannelIndex, the other one being current. A non-null clipManager
 * marks the manager as started, so ManualStart must come first.
 */
#include "services/sound/SoundManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Vimmo {

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
    // The channel objects are children of ours and go with it.
    for (auto& c : seChannels) c->Dispose(false);
    for (auto& c : bgmChannels) c->Dispose(false);
    seChannels.clear();
    bgmChannels.clear();
    clipManager.reset();
    // A manager started later may have become the Instance; it must stay reachable when this older
    // one is destroyed.
    if (instance == this) instance = nullptr;
}

void SoundManager::Reflect(engine::FieldList& f) {
    f("seChannelCount", seChannelCount);
    f("masterVolume", masterVolume);
    f("bgmVolume", bgmVolume);
    f("seVolume", seVolume);
    f("assetRootPath", assetRootPath);
    f("silenceDb", silenceDb);
    f("clipCacheSize", clipCacheSize);
}

std::unique_ptr<SoundManager::Channel> SoundManager::MakeChannel(const std::string& objectName) {
    engine::GameObject* object = GetGameObject() ? engine::GameObject::Create(objectName, GetTransform()) : nullptr;
    return std::make_unique<Channel>(engine::AudioBackend::Get().CreateSource(), object);
}

void SoundManager::ManualStart() {
    if (clipManager) Dispose();  // a second start begins afresh instead of leaking channels
    bgmChannels.push_back(MakeChannel("BgmChannel0"));
    bgmChannels.push_back(MakeChannel("BgmChannel1"));
    for (int i = 0; i < seChannelCount; ++i) seChannels.push_back(MakeChannel("SeChannel" + std::to_string(i)));
    clipManager = std::make_unique<ClipManager>(assetRootPath, clipCacheSize);
    nextBgmChannelIndex = 0;
    bgmReserved = false;
    instance = this;
}

void SoundManager::ManualUpdate(float deltaTime) {
    if (!clipManager) return;
    clipManager->ManualUpdate(deltaTime);

    // The fade stays armed at its target until the level is set or another fade starts.
    if (masterVolumeFadeDuration > 0) {
        // The level moves linearly in dB: from 0 to -20 over 2 s, 0.5 s in gives t = 0.25 and -5
        // dB.
        masterVolumeFadeTimer += deltaTime;
        float t = std::clamp(masterVolumeFadeTimer / masterVolumeFadeDuration, 0.0f, 1.0f);
        if (t >= 1) {
            masterVolume = masterVolumeFadeTarget;
        } else {
            // An end at -inf dB would make inf - inf or inf * 0 a NaN level: fade from or to silence.
            const float from = std::isfinite(masterVolumeFadeStart) ? masterVolumeFadeStart : silenceDb;
            const float to = std::isfinite(masterVolumeFadeTarget) ? masterVolumeFadeTarget : silenceDb;
            masterVolume = from + (to - from) * t;
        }
    }

    // Runs after the master fade so that channels get this frame's level; master -6 and effects -4
    // reach them as -10.
    for (auto& c : seChannels) c->Update(deltaTime, masterVolume + seVolume, silenceDb);
    for (auto& c : bgmChannels) c->Update(deltaTime, masterVolume + bgmVolume, silenceDb);

    // The music current when the reservation was made has ended: let the reserved one start.
    if (bgmReserved && !bgmChannels[static_cast<size_t>(nextBgmChannelIndex)]->Busy()) {
        // While a reservation waits, CurrentBgm is the reserved channel and nextBgmChannelIndex
        // points at the music it waits for. The check follows the channel updates, so it sees an
        // end reached in this frame.
        CurrentBgm().SetPaused(false);
        bgmReserved = false;
    }
}

void SoundManager::Dispose() {
    // Unlike the destructor, this removes the channel objects too: our own object lives on, and
    // another ManualStart would otherwise add a second set beside them.
    for (auto& c : seChannels) c->Dispose(true);
    for (auto& c : bgmChannels) c->Dispose(true);
    seChannels.clear();
    bgmChannels.clear();
    if (clipManager) clipManager->Dispose();
    clipManager.reset();
    bgmReserved = false;
}

int SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                         bool useNativeAudio) {
    // The summed levels decide: -30 - 20 - 30 = -80 is refused at the default threshold. Nothing
    // is remembered, so a refused loop stays off even if the level rises later.
    if (masterVolume + seVolume + volume <= silenceDb) return NoChannel;
    if (!clipManager) return NoChannel;

    int same = -1, free = -1, earliest = -1;
    double earliestEnd = EndOfTime;  // looping channels carry EndOfTime and are never taken over
    for (int i = 0; i < static_cast<int>(seChannels.size()); ++i) {
        Channel& c = *seChannels[static_cast<size_t>(i)];
        if (c.Busy()) {
            // Only the first match is stopped and reused; it wins even over a free channel seen
            // before it.
            if (stopSame && c.ClipName() == name) {
                c.StopImmediately();
                same = i;
                break;
            }
            if (c.EstimatedEndTime() < earliestEnd) {
                earliestEnd = c.EstimatedEndTime();
                earliest = i;
            }
        } else if (free < 0) {
            free = i;
        }
    }
    // With busy channels ending at 5.0, 3.2 and 4.1 and one looping, the one ending at 3.2 is
    // taken over. When every channel loops, earliest stays -1 and the effect is dropped.
    int chosen = same >= 0 ? same : free >= 0 ? free : earliest;
    if (chosen < 0) return NoChannel;

    std::shared_ptr<Clip> clip = clipManager->Load(name, useNativeAudio);
    seChannels[static_cast<size_t>(chosen)]->RequestPlay(clip, volume, seVolume + masterVolume, loop, pitch, delay, 0,
                                                        false, silenceDb);
    return chosen;
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                           float fadeInDuration, float overlapDuration, bool ignoreSame) {
    if (masterVolume + bgmVolume + volume <= silenceDb) return;
    RequestBgm(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame) {
    if (masterVolume + bgmVolume + volume <= silenceDb) return;
    RequestBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

// The empty name means no successor. Calling RequestBgm directly skips the silence check, so music
// can be stopped at any level.
void SoundManager::StopBgm(float fadeDuration) { RequestBgm(std::string(), 0, false, fadeDuration, 0, 0, false); }

void SoundManager::RequestBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                              float fadeInDuration, float overlapDuration, bool ignoreSame) {
    if (!clipManager) return;
    // During a reservation BgmName is the reserved music, so with ignoreSame a repeated
    // reservation of it changes nothing.
    if (ignoreSame && name == BgmName()) return;
    fadeOutDuration = std::max(fadeOutDuration, 0.0f);

    if (overlapDuration == OverlapDurationUntilEnd) {
        // A second reservation replaces the waiting one instead of cutting the music it waits for.
        if (bgmReserved) nextBgmChannelIndex = 1 - nextBgmChannelIndex;
        bgmReserved = true;
        overlapDuration = 0;
        fadeOutDuration = 0;
    } else {
        // A pending reservation is dropped; the music it waited for is current again and fades
        // below, so the new music takes the reserved channel instead of cutting that fade.
        if (bgmReserved) {
            nextBgmChannelIndex = 1 - nextBgmChannelIndex;
            bgmChannels[static_cast<size_t>(nextBgmChannelIndex)]->StopImmediately();
        }
        bgmReserved = false;
        Channel& current = CurrentBgm();
        if (current.Playing()) {
            current.FadeOut(fadeOutDuration, silenceDb);
        } else {
            // Busy but not playing means the start is still pending: there is nothing to fade, so
            // it is cancelled. The new music then needs no wait; a positive overlap becomes 0,
            // while a negative one is kept as a gap.
            if (current.Busy()) current.StopImmediately();
            fadeOutDuration = 0;
            overlapDuration = std::min(overlapDuration, 0.0f);
        }
    }

    if (!name.empty()) {
        std::shared_ptr<Clip> clip = clipManager->Load(name, false);
        // The delay is fade-out minus overlap: 0.5 - 0.2 starts the new music after 0.3 s, and an
        // overlap of -0.2 after 0.7 s. With nothing to fade, -0.2 gives 0.2 s.
        bgmChannels[static_cast<size_t>(nextBgmChannelIndex)]->RequestPlay(
            clip, volume, bgmVolume + masterVolume, loop, 1, fadeOutDuration - overlapDuration, fadeInDuration,
            bgmReserved, silenceDb);
    }
    // The flip makes the requested channel current. It happens for an empty name too, so after
    // StopBgm a request for the music being faded is compared with the other channel's name.
    nextBgmChannelIndex = 1 - nextBgmChannelIndex;
}

void SoundManager::StopSe(int channelIndex, float fadeDuration) {
    if (channelIndex < 0 || channelIndex >= static_cast<int>(seChannels.size())) return;
    seChannels[static_cast<size_t>(channelIndex)]->FadeOut(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
    for (auto& c : seChannels)
        if (c->Busy() && c->ClipName() == name) c->FadeOut(fadeDuration, silenceDb);
}

void SoundManager::StopAllLoopSe() {
    for (auto& c : seChannels)
        if (c->Looping()) c->StopImmediately();
}

void SoundManager::StopAllSe() {
    for (auto& c : seChannels) c->StopImmediately();
}

void SoundManager::StopAll(bool immediately) {
    StopBgm(immediately ? 0.0f : 0.5f);
    StopAllSe();
}

void SoundManager::SetSePitch(int channelIndex, float pitch) {
    if (channelIndex < 0 || channelIndex >= static_cast<int>(seChannels.size())) return;
    seChannels[static_cast<size_t>(channelIndex)]->SetPitch(pitch);
}

void SoundManager::SetSeVolume(int channelIndex, float volume) {
    if (channelIndex < 0 || channelIndex >= static_cast<int>(seChannels.size())) return;
    seChannels[static_cast<size_t>(channelIndex)]->SetVolume(volume);
}

void SoundManager::SetMasterVolume(float db) {
    masterVolume = db;
    // Zero disarms the fade; left armed, it would overwrite this level at the next ManualUpdate.
    masterVolumeFadeDuration = 0;
}

void SoundManager::FadeMasterVolume(float targetVolume, float duration) {
    if (duration <= 0) {  // nothing to fade over: arrive at once
        SetMasterVolume(targetVolume);
        return;
    }
    // Starting from the present level lets a new fade replace a running one without a jump.
    masterVolumeFadeStart = masterVolume;
    masterVolumeFadeTarget = targetVolume;
    masterVolumeFadeDuration = duration;
    masterVolumeFadeTimer = 0;
}

bool SoundManager::BgmPlaying() const {
    for (auto& c : bgmChannels)
        if (c->Playing()) return true;
    return false;
}

bool SoundManager::BgmLooping() const {
    // CurrentBgm indexes the vector unchecked, and it is empty before ManualStart and after
    // Dispose.
    if (bgmChannels.size() < 2) return false;
    const Channel& c = CurrentBgm();
    return c.Playing() && c.Looping();
}

const std::string& SoundManager::BgmName() const {
    static const std::string none;
    return bgmChannels.size() < 2 ? none : CurrentBgm().ClipName();
}

bool SoundManager::IsClipLoading(const std::string& name) const { return clipManager && clipManager->IsLoading(name); }

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
    for (const auto& n : names)
        if (IsClipLoading(n)) return true;
    return false;
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
    for (const auto& n : names) Preload(n, useNativeAudio);
}

void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
    if (clipManager) clipManager->Load(name, useNativeAudio);
}

void SoundManager::UnloadUnused() {
    if (clipManager) clipManager->UnloadUnused();
}

bool SoundManager::ResetAudioDevice() { return engine::AudioBackend::Get().ResetDevice(); }

float SoundManager::ToDecibel(float value) {
    // An input of 0.5 gives about -6 dB. Zero has no finite logarithm and a negative value has
    // none at all, so both give the lowest float, which FromDecibel turns into 0.
    return value > 0 ? 20.0f * std::log10(value) : std::numeric_limits<float>::lowest();
}

float SoundManager::FromDecibel(float decibel) { return std::pow(10.0f, decibel / 20.0f); }

}  // namespace Quarn::Vimmo
