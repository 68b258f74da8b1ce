#pragma once
// Pools of flags, names and numbers from which challenger profiles are generated. ChallengerProfile
// is the small record a draw makes and shares its owner's header. Flags are texture resource paths
// ("Flags/Flag_JP"), as the user interface's images name their sprites.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// A generated opponent's face: flag and name.
class ChallengerProfile {
public:
    /// Texture path of the country flag; empty when none.
    std::string CountryFlag;
    /// Display name; empty when none.
    std::string Name;
};

/// Authored pools of challenger names and flags.
class ChallengerProfileTable : public engine::DataAsset {
public:
    /// Flag pool: texture paths.
    std::vector<std::string> countryFlags;
    /// First-part pool of names.
    std::vector<std::string> names;
    /// Second-part pool appended to the name without a separator; empty for none.
    std::vector<std::string> namesAdditional;
    /// Chance (0..1) that a number is appended.
    float nameNumberProbability = 0;
    /// Range of the appended number: minimum inclusive, maximum exclusive.
    std::int32_t nameNumberMin = 0;
    std::int32_t nameNumberMax = 0;

    /// A new profile: a random flag (none when the pool is empty) and, when names exist, a random
    /// name, a random second part when that pool has entries, and maybe a number. A number range
    /// with nothing in it gives names without a number and one warning (warnedNumberRange).
    ChallengerProfile GetRandomProfile(bool& warnedNumberRange) const {
        ChallengerProfile profile;
        if (!countryFlags.empty()) profile.CountryFlag = Pick(countryFlags);
        if (names.empty()) return profile;
        profile.Name = Pick(names);
        if (!namesAdditional.empty()) profile.Name += Pick(namesAdditional);
        // [0, 1): Random::Value is closed at 1, the generator's own draw is not.
        if (engine::Random::Generator().Next01() < nameNumberProbability) {
            if (nameNumberMin < nameNumberMax) {
                profile.Name += std::to_string(engine::Random::Range(nameNumberMin, nameNumberMax));
            } else if (!warnedNumberRange) {
                warnedNumberRange = true;
                engine::Log::WarningF("ChallengerProfileTable: nameNumberMin {} is not below nameNumberMax {}; names get no number",
                                      nameNumberMin, nameNumberMax);
            }
        }
        return profile;
    }
    /// A new profile, warning once per table about an empty number range.
    ChallengerProfile GetRandomProfile() const { return GetRandomProfile(warnedNumberRange_); }

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override {
        f("countryFlags", countryFlags);
        f("names", names);
        f("namesAdditional", namesAdditional);
        f("nameNumberProbability", nameNumberProbability);
        f("nameNumberMin", nameNumberMin);
        f("nameNumberMax", nameNumberMax);
    }

private:
    static const std::string& Pick(const std::vector<std::string>& pool) {
        return pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
    }
    mutable bool warnedNumberRange_ = false;
};

}  // namespace game
