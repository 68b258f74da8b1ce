#pragma once
// Pools of flags, names and numbers from which challenger profiles are generated. Flags are
// sprite paths, as images name their sprites.
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// A generated opponent's face: flag and name.
class ChallengerProfile {
public:
    /// Sprite path of the country flag; empty when none.
    std::string CountryFlag;
    /// Display name; empty when none.
    std::string Name;
};

/// Authored pools of challenger names and flags.
class ChallengerProfileTable : public engine::DataAsset {
public:
    /// Flag pool (sprite paths).
    std::vector<std::string> countryFlags;
    /// First-part name pool.
    std::vector<std::string> names;
    /// Second-part pool appended to the name; may be empty.
    std::vector<std::string> namesAdditional;
    /// Chance (0..1) that a number is appended.
    float nameNumberProbability = 0;
    /// Number range, maximum exclusive.
    std::int32_t nameNumberMin = 0;
    std::int32_t nameNumberMax = 0;

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override {
        f("countryFlags", countryFlags);
        f("names", names);
        f("namesAdditional", namesAdditional);
        f("nameNumberProbability", nameNumberProbability);
        f("nameNumberMin", nameNumberMin);
        f("nameNumberMax", nameNumberMax);
    }
};

}  // namespace game
