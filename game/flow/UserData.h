#pragma once
// The player's progress between runs: level position, ranking score, owned and worn skins and
// avatars, avatar unlock progress and challenger bookkeeping. Saved whole by the services hub as
// one JSON text; no operation here saves by itself.
#include "engine/platform/JsonText.h"

#include <cstdint>
#include <vector>

namespace game {

/// The persisted progress record. An absent list and an empty list mean the same.
class UserData {
public:
    /// Points gathered towards one avatar not yet unlocked.
    struct AvatarUnlockProgressKeyValuePair {
        /// Avatar id.
        std::int32_t id = 0;
        /// Points gathered.
        std::int32_t point = 0;

        /// Avatar id.
        std::int32_t Id() const { return id; }
        /// Set the avatar id.
        void SetId(std::int32_t v) { id = v; }
        /// Points gathered.
        std::int32_t Point() const { return point; }
        /// Set the points gathered.
        void SetPoint(std::int32_t v) { point = v; }
    };

    /// Index of the level to play next; grows without bound as levels loop.
    std::int32_t LevelIndex() const { return levelIndex; }
    /// Set the next level index.
    void SetLevelIndex(std::int32_t v) { levelIndex = v; }
    /// Pseudo-ranking score.
    std::int32_t PseudoRankingScore() const { return pseudoRankingScore; }
    /// Set the pseudo-ranking score.
    void SetPseudoRankingScore(std::int32_t v) { pseudoRankingScore = v; }
    /// Avatar worn now; 0 is none.
    std::int32_t ApplyingAvatarId() const { return applyingAvatarId; }
    /// Set the avatar worn.
    void SetApplyingAvatarId(std::int32_t v) { applyingAvatarId = v; }
    /// 0: no challenger yet or one running; 1: last one won; 2: last one lost.
    std::int32_t LastChallengerResult() const { return lastChallengerResult; }
    /// Set the last challenger result.
    void SetLastChallengerResult(std::int32_t v) { lastChallengerResult = v; }
    /// Level-index moves since the last challenger started or ended.
    std::int32_t LevelEndCountSinceLastChallenger() const { return levelEndCountSinceLastChallenger; }
    /// Set the level-index moves since the last challenger.
    void SetLevelEndCountSinceLastChallenger(std::int32_t v) { levelEndCountSinceLastChallenger = v; }

    /// Skins owned, in unlock order.
    const std::vector<std::int32_t>& UnlockedSkinIds() const { return unlockedSkinIds; }
    /// Skins worn, in the order chosen.
    const std::vector<std::int32_t>& ApplyingSkinIds() const { return applyingSkinIds; }
    /// Set the skins worn.
    void SetApplyingSkinIds(std::vector<std::int32_t> v) { applyingSkinIds = std::move(v); }
    /// Owned skins not yet looked at (the new-item badge).
    const std::vector<std::int32_t>& UncheckedSkinIds() const { return uncheckedSkinIds; }
    /// Set the skins not yet looked at.
    void SetUncheckedSkinIds(std::vector<std::int32_t> v) { uncheckedSkinIds = std::move(v); }
    /// Avatars owned, in unlock order.
    const std::vector<std::int32_t>& UnlockedAvatarIds() const { return unlockedAvatarIds; }
    /// Owned avatars not yet looked at.
    const std::vector<std::int32_t>& UncheckedAvatarIds() const { return uncheckedAvatarIds; }
    /// Set the avatars not yet looked at.
    void SetUncheckedAvatarIds(std::vector<std::int32_t> v) { uncheckedAvatarIds = std::move(v); }
    /// Progress towards avatars not yet unlocked, at most one entry per id.
    const std::vector<AvatarUnlockProgressKeyValuePair>& AvatarUnlockProgress() const { return avatarUnlockProgress; }

    /// Own a skin (and mark it not yet looked at) unless already owned.
    void UnlockSkin(std::int32_t skinId);
    /// Whether the avatar is owned.
    bool IsUnlockedAvatar(std::int32_t avatarId) const;
    /// Own an avatar (marked not yet looked at) and drop its progress entries, unless already owned.
    void UnlockAvatar(std::int32_t avatarId);
    /// Position of the avatar's progress entry in outIndex and true; -1 and false when none.
    bool FindAvatarUnlockProgress(std::int32_t avatarId, int& outIndex) const;
    /// Points gathered towards the avatar; 0 without an entry.
    std::int32_t GetAvatarUnlockPoint(std::int32_t avatarId) const;
    /// Add points towards the avatar and return the new total. The total saturates at the 32-bit
    /// limits instead of wrapping.
    std::int32_t AddAvatarUnlockPoint(std::int32_t avatarId, std::int32_t point);

private:
    friend void to_json(engine::JsonText::OrderedJson& j, const UserData& data);
    friend void from_json(const engine::JsonText::Json& j, UserData& data);

    std::int32_t levelIndex = 0;
    std::int32_t pseudoRankingScore = 0;
    std::vector<std::int32_t> unlockedSkinIds;
    std::vector<std::int32_t> applyingSkinIds;
    std::vector<std::int32_t> uncheckedSkinIds;
    std::vector<std::int32_t> unlockedAvatarIds;
    std::int32_t applyingAvatarId = 0;
    std::vector<std::int32_t> uncheckedAvatarIds;
    std::vector<AvatarUnlockProgressKeyValuePair> avatarUnlockProgress;
    std::int32_t lastChallengerResult = 0;
    std::int32_t levelEndCountSinceLastChallenger = 0;
};

/// The record as a JSON object with the field names as keys, in declaration order.
void to_json(engine::JsonText::OrderedJson& j, const UserData& data);
/// Read a record. Throws std::invalid_argument when j is not an object; a field of the wrong type
/// or range keeps its initial value and a bad list element is dropped, each with a warning (and
/// counted by JsonText::NoteDropped). Progress entries of one avatar are merged into one that
/// keeps the largest point.
void from_json(const engine::JsonText::Json& j, UserData& data);

}  // namespace game
