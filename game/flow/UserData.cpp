/*
 * Keeps the player's progress record consistent as items are unlocked and points are added, and
 * converts it to and from JSON. The unlock calls test the owned list first, so a repeated unlock
 * changes nothing, and unlocking an avatar also ends its progress. Reading fills a fresh record
 * and hands it over at the end, after duplicate progress entries have been merged. The point
 * lookups lean on that merge, because they stop at the first entry with a matching id.
 */
#include "game/flow/UserData.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

namespace game {
namespace {
constexpr const char* kOwner = "UserData";

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// At most one entry per avatar: a stored record with several keeps the largest point (the most
// progress the player made) at the place of the first.
void MergeDuplicateProgress(std::vector<UserData::AvatarUnlockProgressKeyValuePair>& progress) {
    std::vector<UserData::AvatarUnlockProgressKeyValuePair> merged;
    merged.reserve(progress.size());
    // Maps an avatar id to its index in merged, while copies counts the entries beyond the first.
    // Entries {5, 10}, {7, 3}, {5, 40} become {5, 40}, {7, 3} with copies[5] at 1.
    std::map<std::int32_t, std::size_t> at;
    std::map<std::int32_t, int> copies;
    for (const auto& entry : progress) {
        // When the id is already known, emplace changes nothing and returns the index stored for
        // the first entry.
        const auto [it, fresh] = at.emplace(entry.id, merged.size());
        if (fresh) {
            merged.push_back(entry);
            continue;
        }
        merged[it->second].point = std::max(merged[it->second].point, entry.point);
        ++copies[entry.id];
    }
    // Without duplicates the input stays as it is and merged is thrown away.
    if (copies.empty()) return;
    for (const auto& [id, extra] : copies) {
        // Just the surplus counts as dropped, while the warning gives the full number: three
        // entries for one avatar note 2 and report 3.
        engine::JsonText::NoteDropped(static_cast<std::uint64_t>(extra));
        engine::Log::WarningF("UserData: \"avatarUnlockProgress\" held {} entries for avatar {}; merged into one "
                              "with the largest point, {}",
                              extra + 1, id, merged[at[id]].point);
    }
    progress = std::move(merged);
}
}  // namespace

void UserData::UnlockSkin(std::int32_t skinId) {
    // Leaving here also keeps a skin the player has already looked at from being marked as new
    // again.
    if (Contains(unlockedSkinIds, skinId)) return;
    unlockedSkinIds.push_back(skinId);
    uncheckedSkinIds.push_back(skinId);
}

bool UserData::IsUnlockedAvatar(std::int32_t avatarId) const { return Contains(unlockedAvatarIds, avatarId); }

void UserData::UnlockAvatar(std::int32_t avatarId) {
    if (IsUnlockedAvatar(avatarId)) return;
    unlockedAvatarIds.push_back(avatarId);
    uncheckedAvatarIds.push_back(avatarId);
    // Erasing shifts later entries down, so an index obtained earlier from
    // FindAvatarUnlockProgress may no longer fit.
    std::erase_if(avatarUnlockProgress, [avatarId](const AvatarUnlockProgressKeyValuePair& p) { return p.id == avatarId; });
}

bool UserData::FindAvatarUnlockProgress(std::int32_t avatarId, int& outIndex) const {
    for (std::size_t i = 0; i < avatarUnlockProgress.size(); ++i) {
        if (avatarUnlockProgress[i].id == avatarId) {
            outIndex = static_cast<int>(i);
            return true;
        }
    }
    outIndex = -1;
    return false;
}

std::int32_t UserData::GetAvatarUnlockPoint(std::int32_t avatarId) const {
    int index = -1;
    return FindAvatarUnlockProgress(avatarId, index) ? avatarUnlockProgress[static_cast<std::size_t>(index)].point : 0;
}

std::int32_t UserData::AddAvatarUnlockPoint(std::int32_t avatarId, std::int32_t point) {
    int index = -1;
    // The first points for an avatar create its entry, so the total is the amount just added.
    if (!FindAvatarUnlockProgress(avatarId, index)) {
        avatarUnlockProgress.push_back({avatarId, point});
        return point;
    }
    AvatarUnlockProgressKeyValuePair& entry = avatarUnlockProgress[static_cast<std::size_t>(index)];
    // A hand-edited total near the limit must not wrap to a negative one.
    const std::int64_t sum = static_cast<std::int64_t>(entry.point) + point;
    // The sum is taken in 64 bits and then clamped: 2147483600 plus 100 gives 2147483700, which is
    // stored as 2147483647.
    entry.point = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    return entry.point;
}

void to_json(engine::JsonText::OrderedJson& j, const UserData& data) {
    // Made an array from the start, so a record without progress writes [] rather than null.
    engine::JsonText::OrderedJson progress = engine::JsonText::OrderedJson::array();
    for (const auto& p : data.avatarUnlockProgress) progress.push_back({{"id", p.id}, {"point", p.point}});
    // These keys must match the ones from_json looks up, or a saved value would be taken as absent
    // on the next load.
    j = engine::JsonText::OrderedJson{
        {"levelIndex", data.levelIndex},
        {"pseudoRankingScore", data.pseudoRankingScore},
        {"unlockedSkinIds", data.unlockedSkinIds},
        {"applyingSkinIds", data.applyingSkinIds},
        {"uncheckedSkinIds", data.uncheckedSkinIds},
        {"unlockedAvatarIds", data.unlockedAvatarIds},
        {"applyingAvatarId", data.applyingAvatarId},
        {"uncheckedAvatarIds", data.uncheckedAvatarIds},
        {"avatarUnlockProgress", std::move(progress)},
        {"lastChallengerResult", data.lastChallengerResult},
        {"levelEndCountSinceLastChallenger", data.levelEndCountSinceLastChallenger},
    };
}

void from_json(const engine::JsonText::Json& j, UserData& data) {
    using engine::JsonText;
    if (!j.is_object()) throw std::invalid_argument(fmt::format("UserData: the text is {}, not an object", j.type_name()));
    // Filled in place of data, so an exception on the way leaves the caller's record untouched,
    // and fields the text lacks get their initial values instead of data's old ones.
    UserData d;
    JsonText::ReadInt32(j, "levelIndex", d.levelIndex, kOwner);
    JsonText::ReadInt32(j, "pseudoRankingScore", d.pseudoRankingScore, kOwner);
    JsonText::ReadInt32Array(j, "unlockedSkinIds", d.unlockedSkinIds, kOwner);
    JsonText::ReadInt32Array(j, "applyingSkinIds", d.applyingSkinIds, kOwner);
    JsonText::ReadInt32Array(j, "uncheckedSkinIds", d.uncheckedSkinIds, kOwner);
    JsonText::ReadInt32Array(j, "unlockedAvatarIds", d.unlockedAvatarIds, kOwner);
    JsonText::ReadInt32(j, "applyingAvatarId", d.applyingAvatarId, kOwner);
    JsonText::ReadInt32Array(j, "uncheckedAvatarIds", d.uncheckedAvatarIds, kOwner);
    // A missing key or null leaves the list empty without a warning.
    if (const auto it = j.find("avatarUnlockProgress"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) {
            JsonText::WarnField(kOwner, "avatarUnlockProgress", fmt::format("is not an array (found {})", it->type_name()));
        } else {
            int dropped = 0;
            for (const auto& element : *it) {
                // An entry needs both numbers; a half entry would invent progress.
                const auto id = element.is_object() && element.contains("id") ? JsonText::ToInt32(element["id"]) : std::nullopt;
                const auto point =
                    element.is_object() && element.contains("point") ? JsonText::ToInt32(element["point"]) : std::nullopt;
                // Tests that both numbers were read, not their values, so an id or point of 0 is
                // kept.
                if (id && point) {
                    d.avatarUnlockProgress.push_back({*id, *point});
                } else {
                    ++dropped;
                }
            }
            // Bad entries are summed up in one warning instead of one each.
            if (dropped > 0) {
                JsonText::NoteDropped(static_cast<std::uint64_t>(dropped));
                engine::Log::WarningF("UserData: \"avatarUnlockProgress\" had {} bad entr{}; dropped", dropped,
                                      dropped == 1 ? "y" : "ies");
            }
            // Runs once incomplete entries are gone, and before any lookup can meet two entries
            // with one id.
            MergeDuplicateProgress(d.avatarUnlockProgress);
        }
    }
    JsonText::ReadInt32(j, "lastChallengerResult", d.lastChallengerResult, kOwner);
    JsonText::ReadInt32(j, "levelEndCountSinceLastChallenger", d.levelEndCountSinceLastChallenger, kOwner);
    data = std::move(d);
}

}  // namespace game
