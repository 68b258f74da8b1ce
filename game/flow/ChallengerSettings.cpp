/*
 * Turns the saved result of the last challenger into the number of level ends to wait, and draws
 * the challenger level to insert.
 */
#include "game/flow/ChallengerSettings.h"

#include "engine/core/Random.h"

#include <limits>

namespace game {

std::int32_t ChallengerSettings::GetInterval(const UserData& userData) const {
    switch (userData.LastChallengerResult()) {
        case 0:
        case 1:
            return winInterval;
        case 2:
            return loseInterval;
        default:
            return std::numeric_limits<std::int32_t>::max();
    }
}

std::optional<std::string> ChallengerSettings::GetRandomLevelName() const {
    const std::vector<std::string>& names = levelNames.items;
    // There is no index to draw from an empty list; Main loads an ordinary level instead.
    if (names.empty()) return std::nullopt;
    const int i = engine::Random::Range(0, static_cast<int>(names.size()));
    return names[static_cast<std::size_t>(i)];
}

}  // namespace game
