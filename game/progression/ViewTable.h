#pragma once
// Renaming table of views: which template to load for a view's class name. The lookup itself
// lives with the view framework.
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

    /// The rules in authored order.
    const std::vector<Entry>& Entries() const { return entries; }

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<Entry> entries;
};

}  // namespace game
