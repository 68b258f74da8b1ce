// The lookups of the skin, avatar and view tables.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/flow/UserData.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/SkinTable.h"
#include "game/progression/ViewTable.h"

#include <algorithm>

namespace game {

namespace {

// Linear search. An empty list contains nothing, so filtering by ids then yields no entries, while
// filtering for locked ones yields them all.
bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The entries that pass keep, in catalogue order.
template <class T, class P>
std::vector<T> Where(const std::vector<T>& entries, P keep) {
    std::vector<T> out;
    for (const T& e : entries)
        if (keep(e)) out.push_back(e);
    return out;
}

}  // namespace

// --- Skins -----------------------------------------------------------------------------------

const SkinData* SkinTable::FindSkinDataById(std::int32_t id) const {
    // If ids repeat, the first entry wins. The pointer aims into the table's own vector, so it
    // must not be kept across a change to entries.
    for (const SkinData& s : entries)
        if (s.Id() == id) return &s;
    return nullptr;
}

// Walks the catalogue, not the ids: the result is in catalogue order, a repeated id adds nothing
// and an unknown id is dropped silently. Entries 1, 2, 3 with ids {3, 1, 3, 9} give 1, 3.
std::vector<SkinData> SkinTable::FindAllSkinDataByIds(const std::vector<std::int32_t>& ids) const {
    return Where(entries, [&](const SkinData& s) { return Contains(ids, s.Id()); });
}

std::vector<SkinData> SkinTable::FindAllSkinDataByType(SkinData::Type type) const {
    return Where(entries, [&](const SkinData& s) { return s.SkinType() == type; });
}

std::vector<SkinData> SkinTable::FindAllSkinDataByMaterialName(const std::string& materialName) const {
    return Where(entries, [&](const SkinData& s) { return s.MaterialName() == materialName; });
}

std::vector<SkinData> SkinTable::GetLockedSkins(const UserData& userData) const {
    return Where(entries, [&](const SkinData& s) { return !Contains(userData.UnlockedSkinIds(), s.Id()); });
}

// Draws one entry evenly, then returns all that share its material name, so a material with more
// entries comes up more often: with three entries of one material and one of another, the first is
// worn three times in four.
std::vector<SkinData> SkinTable::GetRandomSkinSet() const {
    if (entries.empty()) {
        // Callers only draw from a table with entries; an empty one dresses nobody.
        engine::Log::Warning("SkinTable: a random skin set was asked of an empty skin table; no skins are worn");
        return {};
    }
    const SkinData& picked = entries[engine::Random::Range(0, static_cast<int>(entries.size()))];
    return FindAllSkinDataByMaterialName(picked.MaterialName());
}

// Collects the matching entries first, so that each has the same chance. Null when the type has
// none; otherwise a pointer into the table.
const SkinData* SkinTable::GetRandomSkinByType(SkinData::Type type) const {
    std::vector<const SkinData*> ofType;
    for (const SkinData& s : entries)
        if (s.SkinType() == type) ofType.push_back(&s);
    if (ofType.empty()) return nullptr;
    return ofType[engine::Random::Range(0, static_cast<int>(ofType.size()))];
}

// --- Avatars ---------------------------------------------------------------------------------

std::shared_ptr<engine::Template> AvatarData::LoadPrefab() const {
    auto prefab = engine::Resources::Load<engine::Template>(PrefabPath());
    // The failure is only logged; the null goes back to the caller, who has to test for it.
    if (!prefab) engine::Log::Error("Avatar prefab not found: " + PrefabPath());
    return prefab;
}

const AvatarData* AvatarTable::FindAvatarDataById(std::int32_t id) const {
    for (const AvatarData& a : entries)
        if (a.Id() == id) return &a;
    return nullptr;
}

std::vector<AvatarData> AvatarTable::FindAllAvatarDataByIds(const std::vector<std::int32_t>& ids) const {
    return Where(entries, [&](const AvatarData& a) { return Contains(ids, a.Id()); });
}

std::vector<AvatarData> AvatarTable::GetLockedAvatars(const UserData& userData) const {
    return Where(entries, [&](const AvatarData& a) { return !userData.IsUnlockedAvatar(a.Id()); });
}

// --- Views -----------------------------------------------------------------------------------

std::string ViewTable::Replace(const std::string& viewName) const {
    // Names without an entry map to themselves, so only the changed ones need listing. The result
    // is not looked up again: with A to B and B to C, asking for A gives B.
    for (const Entry& e : entries)
        if (e.Key() == viewName) return e.Value();
    return viewName;
}

}  // namespace game
