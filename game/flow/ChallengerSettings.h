#pragma once
// Insertion of challenger levels between ordinary levels.
#include "game/flow/OptionalList.h"
#include "game/flow/UserData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// Whether challenger levels are inserted, how often, and which ones.
class ChallengerSettings {
public:
    /// Challenger levels are inserted.
    bool Enable() const { return enable; }
    /// Ordinary level ends required before the next challenger after a won (or no) challenger.
    std::int32_t WinInterval() const { return winInterval; }
    /// Ordinary level ends required before the next challenger after a lost challenger.
    std::int32_t LoseInterval() const { return loseInterval; }
    /// Challenger level template names.
    const std::vector<std::string>& LevelNames() const { return levelNames.items; }

    /// Level ends required before the next challenger, by the record's last challenger result:
    /// 0 (none yet) or 1 (won) give WinInterval, 2 (lost) LoseInterval, anything else the
    /// largest 32-bit integer (no challenger ever).
    std::int32_t GetInterval(const UserData& userData) const;
    /// A challenger level name drawn uniformly with engine::Random, or none when the list is empty.
    std::optional<std::string> GetRandomLevelName() const;

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("enable", enable);
        f("winInterval", winInterval);
        f("loseInterval", loseInterval);
        f("levelNames", levelNames);
    }

private:
    bool enable = false;
    std::int32_t winInterval = 0;
    std::int32_t loseInterval = 0;
    OptionalList<std::string> levelNames;  // absent by default
};

}  // namespace game
