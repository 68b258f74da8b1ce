#pragma once
// Renaming table of views: which template to load for a view's class name, so that one build can
// swap a view for a differently authored template without code changes.
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <string>
#include <vector>

namespace game {

/// Authored view renaming rules, in authored order.
class ViewTable : public engine::DataAsset {
public:
    /// One renaming rule.
    struct Entry {
        /// A view's class name.
        std::string key;
        /// Template name to load instead.
        std::string value;

        /// A view's class name.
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

    ViewTable() = default;
    /// A table of these rules (tools and tests).
    explicit ViewTable(std::vector<Entry> inEntries) : entries(std::move(inEntries)) {}

    /// The rules in authored order.
    const std::vector<Entry>& Entries() const { return entries; }
    /// The value of the first rule whose key equals viewName exactly; viewName itself without one.
    std::string Replace(const std::string& viewName) const;

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<Entry> entries;
};

}  // namespace game
