#pragma once
// The skin catalogue: materials for groups of body parts of the default character. SkinData is a
// small record and shares its owner's header. The lookups live with the progression code.
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// One skin of the catalogue.
class SkinData {
public:
    /// The group of body parts a skin dresses.
    enum class Type : std::int32_t { Head = 0, Body = 1, Arms = 2, Legs = 3 };

    /// Unique skin id, as stored in the progress record.
    std::int32_t Id() const { return id; }
    /// The part group it dresses.
    Type SkinType() const { return type; }
    /// Material resource name under "Skins/"; entries sharing it form one skin set.
    const std::string& MaterialName() const { return materialName; }

    /// Authored fields.
    template <class F>
    void Reflect(F& f) {
        f("id", id);
        f("type", type);
        f("materialName", materialName);
    }

private:
    std::int32_t id = 0;
    Type type = Type::Head;
    std::string materialName;
};

/// The skin catalogue in display order.
class SkinTable : public engine::DataAsset {
public:
    /// The skins in catalogue order.
    const std::vector<SkinData>& Entries() const { return entries; }

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<SkinData> entries;
};

}  // namespace game
