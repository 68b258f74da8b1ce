#pragma once
// The game's sound-effect identifiers. Values are stored in data and sent between systems as
// integers, so they never change.
#include <cstdint>

namespace game {

/// A game sound effect; 3 to 8 are character sounds looked up per character sound set.
enum class SE : std::int32_t {
    LevelCleared = 0,                   ///< a level becomes cleared
    LevelFailed = 1,                    ///< the player dies and the level fails
    ChallengerCutIn = 2,                ///< the versus cut-in of a challenger level
    TackleStart = 3,                    ///< a character starts a tackle
    TackleFootstep = 4,                 ///< a footstep during a tackle run
    TackleHit = 5,                      ///< a tackle hits
    Dead = 6,                           ///< a character dies
    ArcherCharge = 7,                   ///< an archer starts drawing
    ArcherShoot = 8,                    ///< an archer shoots
    SkinViewOpen = 9,                   ///< the skin collection view opens
    SkinViewClose = 10,                 ///< it closes
    SkinViewChangeTab = 11,             ///< a tab is changed
    SkinViewChangeSelect = 12,          ///< an item is selected
    SkinViewCancelSelect = 13,          ///< a selection is cancelled
    SkinViewLocked = 14,                ///< a locked item is touched
    SkinGetChanceViewChangeSelect = 15, ///< a candidate is chosen in the skin chance view
    SkinGetChanceViewConfirm = 16,      ///< the choice is confirmed
    SkinGetViewOpen = 17,               ///< the new-skin view opens
    SkinGetViewClose = 18,              ///< it closes
    AvatarGaugeViewGaugeFillStart = 19, ///< the avatar gauge starts filling
    AvatarGaugeViewGaugeFillMax = 20,   ///< the gauge is full
    AvatarGaugeViewGetAvatar = 21,      ///< an avatar is obtained
    AvatarGaugeViewClose = 22,          ///< the gauge view closes
    PseudoRankingViewOpen = 23,         ///< the ranking view opens
    PseudoRankingViewClose = 24,        ///< it closes
};

/// Number of SE values (0 .. SECount - 1).
inline constexpr int SECount = 25;

/// True for the character sounds (TackleStart .. ArcherShoot), which come from a ManSounds set.
constexpr bool IsManSound(SE se) { return se >= SE::TackleStart && se <= SE::ArcherShoot; }

}  // namespace game
