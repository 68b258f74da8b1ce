#pragma once
// Plays one random clip through the sound manager when enabled (or when asked).
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace Quarn::Vimmo {

/// A random one-shot: clip, level, pitch and delay drawn anew on every play.
class SoundPlayer : public engine::Component {
public:
    /// Registered as "Quarn.Vimmo.SoundPlayer": the gimmicks have their own SoundPlayer.
    static constexpr const char* StaticTypeName = "Quarn.Vimmo.SoundPlayer";
    /// The registered type name.
    const char* TypeName() const override { return StaticTypeName; }

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    /// Plays unless manual.
    void OnEnable() override;
    /// Play one clip drawn at random, restarting a channel already playing it; nothing without a
    /// sound manager or clip names.
    void Play();
    /// Play one of clipNames as a one-shot with level, pitch and delay drawn from the ranges; a
    /// channel already playing that clip restarts. Nothing without a sound manager or clip names.
    static void PlayRandomOneShot(const std::vector<std::string>& clipNames, float volumeMin, float volumeMax,
                                  float pitchMin, float pitchMax, float delayMin, float delayMax);

    std::vector<std::string> clipNames;  ///< clip paths under the sound manager's root
    float volumeMin = 0;                 ///< dB
    float volumeMax = 0;                 ///< dB
    float pitchMin = 1;                  ///< playback rate
    float pitchMax = 1;                  ///< playback rate
    float delayMin = 0;                  ///< seconds
    float delayMax = 0;                  ///< seconds
    bool manual = false;                 ///< true: play only when Play() is called
};

}  // namespace Quarn::Vimmo
