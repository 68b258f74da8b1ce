#pragma once
// The global settings of the game: names of every other table and all global tuning.
#include "game/flow/AdsSettings.h"
#include "game/flow/CameraSettings.h"
#include "game/flow/ChallengerSettings.h"

#include <cstdint>
#include <string>

namespace game {

/// One record of the level table holding every global setting. Authored, never written.
class GameSettings {
public:
    /// Render modes of a user-interface canvas, with the engine's canvas values.
    enum class CanvasRenderMode : std::int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    /// Interstitial pacing.
    const game::AdsSettings& AdsSettings() const { return adsSettings; }
    /// Player template name under "Players/".
    const std::string& PlayerPrefabName() const { return playerPrefabName; }
    /// Sound table name under "SoundTables/"; empty means none.
    const std::string& SoundTableName() const { return soundTableName; }
    /// Enemy table name under "EnemyTables/"; empty means none.
    const std::string& EnemyTableName() const { return enemyTableName; }
    /// Lock-on cursor template under "Cursors/"; empty means no cursor.
    const std::string& TargetCursorPrefabName() const { return targetCursorPrefabName; }
    /// Challenger profile table under "ChallengerProfileTables/"; empty means none.
    const std::string& ChallengerProfileTableName() const { return challengerProfileTableName; }
    /// View table under "ViewTables/"; empty means none.
    const std::string& ViewTableName() const { return viewTableName; }
    /// Skin table under "SkinTables/"; empty means none.
    const std::string& SkinTableName() const { return skinTableName; }
    /// Avatar table under "AvatarTables/"; empty means none.
    const std::string& AvatarTableName() const { return avatarTableName; }
    /// Steering gain of horizontal pointer movement.
    float PointerSensitivityX() const { return pointerSensitivityX; }
    /// Enemies also damage each other.
    bool EnableFriendlyAttack() const { return enableFriendlyAttack; }
    /// Passed to enemies together with EnableFriendlyAttack.
    bool DisableFriendlyAttackMotionFactor() const { return disableFriendlyAttackMotionFactor; }
    /// Engine time scale; values below 1 act as 1.
    float TimeScale() const { return timeScale; }
    /// Physics steps per second; below 60 gives 60, above 480 gives 480.
    std::int32_t PhysicsFps() const { return physicsFps; }
    /// Show screen-edge markers of enemies.
    bool EnableEnemyCursor() const { return enableEnemyCursor; }
    /// Number of ranking players; 0 switches the pseudo ranking off.
    std::int32_t PseudoRankingPlayersCount() const { return pseudoRankingPlayersCount; }
    /// Override the render mode of the main canvas.
    bool EnableOverrideMainUiRenderMode() const { return enableOverrideMainUiRenderMode; }
    /// The main canvas render mode used when overriding.
    CanvasRenderMode OverrideMainUiRenderMode() const { return overrideMainUiRenderMode; }
    /// Camera, steering assistance and shake.
    const game::CameraSettings& CameraSettings() const { return cameraSettings; }
    /// Challenger level insertion.
    const game::ChallengerSettings& ChallengerSettings() const { return challengerSettings; }

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("adsSettings", adsSettings);
        f("playerPrefabName", playerPrefabName);
        f("soundTableName", soundTableName);
        f("enemyTableName", enemyTableName);
        f("targetCursorPrefabName", targetCursorPrefabName);
        f("challengerProfileTableName", challengerProfileTableName);
        f("viewTableName", viewTableName);
        f("skinTableName", skinTableName);
        f("avatarTableName", avatarTableName);
        f("pointerSensitivityX", pointerSensitivityX);
        f("enableFriendlyAttack", enableFriendlyAttack);
        f("disableFriendlyAttackMotionFactor", disableFriendlyAttackMotionFactor);
        f("timeScale", timeScale);
        f("physicsFps", physicsFps);
        f("enableEnemyCursor", enableEnemyCursor);
        f("pseudoRankingPlayersCount", pseudoRankingPlayersCount);
        f("enableOverrideMainUiRenderMode", enableOverrideMainUiRenderMode);
        f("overrideMainUiRenderMode", overrideMainUiRenderMode);
        f("cameraSettings", cameraSettings);
        f("challengerSettings", challengerSettings);
    }

private:
    game::AdsSettings adsSettings;
    std::string playerPrefabName = "Player0";
    std::string soundTableName = "SoundTable_0";
    std::string enemyTableName;
    std::string targetCursorPrefabName;
    std::string challengerProfileTableName;
    std::string viewTableName;
    std::string skinTableName;
    std::string avatarTableName;
    float pointerSensitivityX = 100.0f;
    bool enableFriendlyAttack = false;
    bool disableFriendlyAttackMotionFactor = false;
    float timeScale = 1.0f;
    std::int32_t physicsFps = 120;
    bool enableEnemyCursor = false;
    std::int32_t pseudoRankingPlayersCount = 0;
    bool enableOverrideMainUiRenderMode = false;
    CanvasRenderMode overrideMainUiRenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    game::CameraSettings cameraSettings;
    game::ChallengerSettings challengerSettings;
};

}  // namespace game
