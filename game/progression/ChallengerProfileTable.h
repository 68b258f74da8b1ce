#pragma once
// Pools of flags, names and numbers from which challenger profiles are generated. ChallengerProfile
// is the small record a draw makes and shares its owner's header. Flags are texture resource paths
// ("Flags/Flag_JP"), as the user interface's images name their sprites.
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

/// A generated rival: a country flag and a name; either may be empty.
class ChallengerProfile {
public:
    ChallengerProfile() = default;
    /// A profile with a flag (texture path, empty for none) and a name (empty for none).
    ChallengerProfile(std::string countryFlag, std::string name)
        : countryFlag_(std::move(countryFlag)), name_(std::move(name)) {}

    /// Texture path of the flag; empty when the profile has none.
    const std::string& CountryFlag() const { return countryFlag_; }
    /// The shown name; empty when the profile has none.
    const std::string& Name() const { return name_; }

private:
    std::string countryFlag_;
    std::string name_;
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
    /// name, a random second part when that pool has entries, and maybe a number.
    ChallengerProfile GetRandomProfile() const {
        std::string flag = countryFlags.empty() ? std::string() : Pick(countryFlags);
        std::string name;
        if (!names.empty()) {
            name = Pick(names);
            if (!namesAdditional.empty()) name += Pick(namesAdditional);
            // An empty number range gives its minimum (Random::Range) rather than failing.
            if (engine::Random::Generator().Next01() < nameNumberProbability)
                name += std::to_string(engine::Random::Range(nameNumberMin, nameNumberMax));
        }
        return ChallengerProfile(std::move(flag), std::move(name));
    }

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
};

}  // namespace game
