#pragma once
// Renaming table of enemy templates: swaps the templates named by a level's spawn points for
// others without editing the levels.
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// Authored enemy renaming rules, in authored order.
class EnemyTable : public engine::DataAsset {
public:
    /// One renaming rule.
    struct Entry {
        /// Template name as a spawn point gives it.
        std::string key;
        /// Template name to load instead.
        std::string value;

        /// Template name as a spawn point gives it.
        const std::string& Key() const { return key; }
        /// Template name to load instead.
        const std::string& Value() const { return value; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("key", key);
            f("value", value);
        }
    };

    /// The rules in authored order.
    const std::vector<Entry>& Entries() const { return entries; }
    /// The template name to load for enemyName: the value of the first entry whose key equals it
    /// (exact), cached; enemyName itself when no entry matches (not cached).
    std::string Replace(const std::string& enemyName);
    /// Drop the lookup cache, so a freshly loaded table answers from its entries.
    void ResetCache() { cache.reset(); }

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<Entry> entries;
    // Run-time cache of looked-up names, created on first use.
    std::optional<std::map<std::string, std::string>> cache;
};

}  // namespace game
