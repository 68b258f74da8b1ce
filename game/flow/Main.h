#pragma once
// The game's driver: the one component the engine calls. It owns the loaded tables and the
// progress record, runs the level sequence and drives the level once per physics step and once
// per rendered frame; it steps the physics world itself and throttles sound effects.
#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/resources/Template.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/AbTests.h"
#include "game/flow/GameSettings.h"
#include "game/flow/MainSeams.h"
#include "game/flow/UserData.h"
#include "services/sound/SE.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace Quarn::Vimmo {
class SystemService;
}

namespace game {

class AvatarData;
class AvatarTable;
class ChallengerProfileTable;
class EnemyTable;
class FullScreenInputHandler;
class Level;
class LevelComplete;
class LevelFailedBanner;
class LevelTable;
class SkinData;
class SkinTable;
class SoundSettings;
class SoundTable;

/// The game driver.
class Main final : public engine::Component,
                   public engine::FrameDriver,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler {
    ZB_COMPONENT(Main)
public:
    /// The display's refresh rate as the ratio the platform reports.
    struct RefreshRate {
        /// Numerator, Hz times denominator.
        std::uint32_t numerator = 60;
        /// Denominator; 0 is a broken report.
        std::uint32_t denominator = 1;
    };

    Main();
    ~Main() override;

    // --- Authored ----------------------------------------------------------------------------

    /// The main user-interface canvas.
    engine::Ref<engine::Canvas> mainUiCanvas;
    /// The level-complete banner.
    engine::Ref<LevelComplete> levelComplete;
    /// The level-failed banner.
    engine::Ref<LevelFailedBanner> levelFailed;
    /// Full-screen pointer source.
    engine::Ref<FullScreenInputHandler> inputHandler;
    /// The scene camera, handed to the level and the cursors.
    engine::Ref<engine::Camera> mainCamera;

    void Reflect(engine::FieldList& f) override;

    // --- What the app gives before the first frame -------------------------------------------

    /// The services hub (required; it must outlive the driver).
    void SetSystemService(Quarn::Vimmo::SystemService* service) { systemService = service; }
    /// The display's refresh rate (default 60/1).
    void SetRefreshRate(RefreshRate rate) { refreshRate = rate; }
    /// Objects of later work; none of them is required.
    void SetCpiTestKit(engine::InterfaceRef<ICpiTestKit> kit) { cpiTestKit = std::move(kit); }
    void SetPseudoRankingService(engine::InterfaceRef<IPseudoRankingService> s) { pseudoRankingService = std::move(s); }
    void SetEnemyCursorView(engine::InterfaceRef<IEnemyCursorView> v) { enemyCursorView = std::move(v); }
    void SetViewRoot(engine::InterfaceRef<IViewRoot> v) { viewRoot = std::move(v); }
    void SetSkinPreviewCaptureService(engine::InterfaceRef<ISkinPreviewCaptureService> s) { skinPreviewCaptureService = std::move(s); }

    // --- Engine calls --------------------------------------------------------------------------

    /// Start-up, once before the first frame.
    void DriverStart() override;
    /// One physics step: the level, then the physics world.
    void DriverFixedUpdate() override;
    /// One rendered frame: the level sequence, the level and the per-frame services.
    void DriverUpdate() override;
    /// After each rendered frame: drop pointers not seen this frame.
    void DriverAfterFrame() override;
    /// Input is read through the input handler only.
    void OnPointerDown(engine::PointerEventData&) override {}
    /// Input is read through the input handler only.
    void OnPointerUp(engine::PointerEventData&) override {}

    // --- Game calls ----------------------------------------------------------------------------

    /// The global settings: the level table's, or the defaults while no table is loaded.
    const game::GameSettings& GameSettings() const;
    /// A game sound effect; nothing without a sound table or an enabled setting for it.
    void PlaySe(SE se);
    /// A player sound of the named sound set, lowered by volumeAttenuation dB (0 or less).
    void PlayPlayerSe(SE se, const std::string& name, float volumeAttenuation);
    /// An enemy sound of the named sound set, lowered by volumeAttenuation dB (0 or less).
    void PlayEnemySe(SE se, const std::string& name, float volumeAttenuation);
    /// Plays a setting unless its interval since its last play has not passed on the play clock.
    void PlaySoundSettings(const SoundSettings& s, float volumeAttenuation);
    /// The throttle step of PlaySoundSettings: whether s may play now (then its next time is set).
    bool PassSoundThrottle(const SoundSettings& s);
    /// Freeze play (logic and physics) for the rest of this frame.
    void SkipPhysicsSimulate() { skipPhysicsSimulate = true; }
    /// Whether a view froze play this frame.
    bool IsSkippingPhysicsSimulate() const { return skipPhysicsSimulate; }
    /// Own a skin of the skin table, and save.
    void UnlockSkin(std::int32_t skinId);
    /// Wear a skin set (no avatar), save, and reload the current level.
    void SetSkins(const std::vector<SkinData>& skins);
    /// Own an avatar of the avatar table, and save.
    void UnlockAvatar(std::int32_t avatarId);
    /// Wear an avatar (null: none, the default character), save, and reload the current level.
    void SetAvatar(const AvatarData* avatar);
    /// Open the skin collection view when there is a skin table and none is open.
    void OpenSkinView();
    /// Debug: move to the previous level at once (no results, no advertisement).
    void RequestPreviousLevel() { levelMoveRequest = -1; }
    /// Debug: move to the next level at once (no results, no advertisement).
    void RequestNextLevel() { levelMoveRequest = +1; }

    // --- Level sequence --------------------------------------------------------------------------

    /// One level: load, wait for its end, results, advertisement.
    engine::Routine CoLevel();
    /// Replace the running level by the one that is due.
    void LoadLevel();
    /// A challenger level template when one is due and loads, else none.
    std::shared_ptr<engine::Template> LoadChallengerLevelPrefabIfEnable();
    /// Move the level index and the challenger count on by one, and save.
    void IncrementLevelIndex();

    // --- State ---------------------------------------------------------------------------------

    /// Seconds of frame time since start-up: the sound throttle's clock.
    float PlayTime() const { return playTime; }
    /// The running level, or null.
    Level* GetLevel() const;
    /// The progress record.
    const game::UserData& UserData() const { return userData; }
    /// The progress record, for the views that change it (they save through the driver's hub).
    game::UserData& MutableUserData() { return userData; }
    /// The loaded level table, or null.
    const LevelTable* GetLevelTable() const { return levelTable.get(); }
    /// The loaded sound table, or null.
    const SoundTable* GetSoundTable() const { return soundTable.get(); }
    /// The loaded enemy table, or null.
    EnemyTable* GetEnemyTable() const { return enemyTable.get(); }
    /// The loaded skin table, or null.
    const SkinTable* GetSkinTable() const { return skinTable.get(); }
    /// The loaded avatar table, or null.
    const AvatarTable* GetAvatarTable() const { return avatarTable.get(); }
    /// The services hub, or null before it is given.
    Quarn::Vimmo::SystemService* GetSystemService() const { return systemService; }
    /// Save the progress record (views that change it call this).
    void SaveUserData() { Save(); }
    /// The template spawned as the player.
    const std::shared_ptr<engine::Template>& PlayerPrefab() const { return playerPrefab; }
    /// The pending relative level move, if any.
    std::optional<std::int32_t> LevelMoveRequest() const { return levelMoveRequest; }
    /// Whether the level sequence runs.
    bool CoLevelRunning() const { return coLevelRunning; }
    /// Whether the running level is an inserted challenger level.
    bool IsChallengerLevel() const { return isChallengerLevel; }
    /// Whether the next level start omits the challenger cut-in.
    bool SkipChallengerCutIn() const { return skipChallengerCutIn; }
    /// The current opponent, if any.
    const std::optional<PseudoPlayer>& MatchingPlayer() const { return matchingPlayer; }
    /// Start-up or the level sequence stopped with this error; empty while the game runs.
    const std::string& StopError() const { return stopError; }
    /// The frame-rate target that start-up derives from a refresh rate; none for a broken one.
    static std::optional<int> TargetFrameRateOf(RefreshRate rate);
    /// The fixed physics interval for a physicsFps setting.
    static float FixedIntervalOf(std::int32_t physicsFps);

    /// Use a loaded level table (start-up does; tools and tests without start-up too).
    void SetLevelTable(std::shared_ptr<LevelTable> table) { levelTable = std::move(table); }
    /// Use a loaded sound table; null switches the sounds off.
    void SetSoundTable(std::shared_ptr<SoundTable> table) { soundTable = std::move(table); }

private:
    // Start-up's steps; false (with stopError set) when start-up stops.
    bool StartUp();
    // Save the progress record through the hub.
    void Save();
    // Move the index by a level move, never below 0.
    void ApplyLevelMove(std::int32_t move);
    // Bookkeeping of a challenger level's end: won (1) or lost (2).
    void EndChallenger(std::int32_t result);
    // Stop the sequence for good with an error.
    void Stop(const std::string& error);

    Quarn::Vimmo::SystemService* systemService = nullptr;
    RefreshRate refreshRate;
    engine::InterfaceRef<ICpiTestKit> cpiTestKit;
    engine::InterfaceRef<IEnemyCursorView> enemyCursorView;
    engine::InterfaceRef<IViewRoot> viewRoot;
    engine::InterfaceRef<IPseudoRankingService> pseudoRankingService;
    engine::InterfaceRef<ISkinPreviewCaptureService> skinPreviewCaptureService;
    engine::InterfaceRef<ITargetCursor> targetCursor;
    engine::InterfaceRef<ISkinView> skinView;
    AbTests abTests;
    std::shared_ptr<LevelTable> levelTable;
    std::shared_ptr<SoundTable> soundTable;
    std::shared_ptr<EnemyTable> enemyTable;
    std::shared_ptr<ChallengerProfileTable> challengerProfileTable;
    std::shared_ptr<SkinTable> skinTable;
    std::shared_ptr<AvatarTable> avatarTable;
    std::shared_ptr<engine::Template> defaultPlayerPrefab;
    std::shared_ptr<engine::Template> playerPrefab;
    engine::Ref<Level> level;
    game::UserData userData;
    std::optional<std::int32_t> levelMoveRequest;
    bool started = false;
    bool coLevelRunning = false;
    float playTime = 0;
    bool skipPhysicsSimulate = false;
    bool skipChallengerCutIn = false;
    bool isChallengerLevel = false;
    std::optional<PseudoPlayer> matchingPlayer;
    // Per sound setting (by identity), the play time after which it may play again.
    std::map<const SoundSettings*, float> soundNextPlayAllowTimes;
    std::string stopError;
};

}  // namespace game
