#pragma once
// One authored sound: candidate clips and random ranges for level and pitch.
#include <string>
#include <vector>

namespace game {

/// Candidate clips of one sound effect and how loud and fast it plays. Records are compared by
/// identity (the driver throttles each record of a loaded table on its own).
class SoundSettings {
public:
    /// Authored fields.
    template <class F>
    void Reflect(F& f) {
        f("clipNames", clipNames);
        f("interval", interval);
        f("volumeMin", volumeMin);
        f("volumeMax", volumeMax);
        f("pitchMin", pitchMin);
        f("pitchMax", pitchMax);
    }

    /// True when there is at least one clip to play.
    bool Enable() const { return !clipNames.empty(); }
    /// Minimum seconds between two plays of this record; 0 or less = no limit.
    float Interval() const { return interval; }
    /// One of the clip names, drawn uniformly at random on every call; empty when there is none.
    const std::string& ClipName() const;
    /// A level in dB drawn uniformly between volumeMin and volumeMax on every call.
    float Volume() const;
    /// A playback rate drawn uniformly between pitchMin and pitchMax on every call.
    float Pitch() const;

    std::vector<std::string> clipNames;  ///< clip paths under the sound manager's root
    float interval = 0;                  ///< seconds
    float volumeMin = 0;                 ///< dB
    float volumeMax = 0;                 ///< dB
    float pitchMin = 1;                  ///< playback rate
    float pitchMax = 1;                  ///< playback rate
};

}  // namespace game
