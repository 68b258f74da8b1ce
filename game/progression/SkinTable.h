#pragma once
// The skin catalogue: materials for groups of body parts of the default character. SkinData is a
// small record and shares its owner's header.
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class UserData;

/// One skin of the catalogue.
class SkinData {
public:
    /// The group of body parts a skin dresses.
    enum class Type : std::int32_t { Head = 0, Body = 1, Arms = 2, Legs = 3 };

    SkinData() = default;
    /// An entry as the catalogue data would give it (tools and tests).
    SkinData(std::int32_t inId, Type inType, std::string inMaterialName)
        : id(inId), type(inType), materialName(std::move(inMaterialName)) {}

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
    SkinTable() = default;
    /// A catalogue of these entries (tools and tests).
    explicit SkinTable(std::vector<SkinData> inEntries) : entries(std::move(inEntries)) {}

    /// The skins in catalogue order.
    const std::vector<SkinData>& Entries() const { return entries; }

    /// The first entry with that id, or null.
    const SkinData* FindSkinDataById(std::int32_t id) const;
    /// The entries whose id is among ids, in catalogue order (each once).
    std::vector<SkinData> FindAllSkinDataByIds(const std::vector<std::int32_t>& ids) const;
    /// The entries of a type, in catalogue order.
    std::vector<SkinData> FindAllSkinDataByType(SkinData::Type type) const;
    /// The entries whose material name equals materialName exactly, in catalogue order.
    std::vector<SkinData> FindAllSkinDataByMaterialName(const std::string& materialName) const;
    /// The entries the record does not own, in catalogue order.
    std::vector<SkinData> GetLockedSkins(const UserData& userData) const;
    /// The whole set of one entry drawn uniformly: every entry sharing its material name. Empty
    /// (with one warning) on an empty catalogue.
    std::vector<SkinData> GetRandomSkinSet() const;
    /// One entry of a type drawn uniformly, or null when the type has none.
    const SkinData* GetRandomSkinByType(SkinData::Type type) const;

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<SkinData> entries;
};

}  // namespace game
