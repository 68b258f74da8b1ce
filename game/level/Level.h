#pragma once
// One playable level: spawns its field, enemies and player, runs everything in it in a fixed
// order once per physics step and once per rendered frame, decides the clear or the failure,
// moves the camera, and offers positional sound, camera shake and registries of phantom blocks
// and severed body parts to what lives in it.
#include "engine/core/Component.h"
#include "engine/core/DrivenList.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/Material.h"
#include "engine/resources/Template.h"
#include "game/progression/SkinTable.h"
#include "game/ragdoll/IManPartPieceRegistry.h"
#include "game/ragdoll/LowPassFilter3.h"
#include "game/ragdoll/ManPart.h"
#include "services/sound/SE.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

class CameraSettings;
class Enemy;
class EnemyChallenger;
class EnemyTable;
class Main;
class PhantomBlock;
class Player;
// Seams of later work (views, cursors, challengers, previews): until such an object exists the
// level meets none and the feature is off.
class ViewRoot;
class TargetCursor;
class EnemyCursorView;
class ChallengerProfile;
class SkinPreviewCaptureService;
class BattleTopView;
class VersusView;
class VersusDynamicView;

/// The component on a level template's root.
class Level final : public engine::Component, public IManPartPieceRegistry {
    ZB_COMPONENT(Level)
public:
    /// Outcome of the level.
    enum class StateType : std::int32_t { None = 0, Cleared = 1, Failed = 2 };

    /// Challenger options of a level.
    class ChallengerInfo {
    public:
        /// The level is a challenger level.
        bool Enable() const { return enable; }
        /// Still picture of the cut-in; without it the cut-in is rendered.
        const std::shared_ptr<engine::Texture2D>& Thumbnail() const { return thumbnail; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("enable", enable);
            f("thumbnail", thumbnail);
        }

        bool enable = false;
        std::shared_ptr<engine::Texture2D> thumbnail;
    };

    /// The unshaken camera pose of camera generations 14 and later.
    struct CameraState14 {
        /// Camera position.
        engine::Vec3 Position{0, 0, 0};
        /// Camera rotation.
        engine::Quat Rotation{1, 0, 0, 0};
    };

    /// A running camera shake.
    struct CameraVibrationState {
        /// Duration in seconds.
        float Time = 0;
        /// Amplitude in metres.
        float Size = 0;
        /// Seconds elapsed.
        float Count = 0;

        /// Seconds left.
        float Remain() const { return Time - Count; }
        /// Amplitude now: decays quadratically to 0 at the end (0 for a shake of no duration).
        float CurrentSize() const;
    };

    // --- Authored ----------------------------------------------------------------------------

    /// Field template name under "Fields/".
    std::string fieldPrefabName = "Field_Default";
    /// Sky material put on the camera; none keeps the camera's.
    std::shared_ptr<engine::Material> skyboxOverride;
    /// Colour of the field's fog.
    engine::Vec4 fogColor{1, 1, 1, 1};
    /// Handed to the system service at the level start.
    bool enableOpaqueTexture = false;
    /// Suppresses the top view with the skin button.
    bool disableSkinButton = false;
    /// A failure moves on to the next level instead of retrying.
    bool forceNextOnFailure = false;
    /// Avatar whose unlock gauge runs after a clear; 0 none.
    std::int32_t unlockAvatarId = 0;
    /// Challenger options.
    ChallengerInfo challengerInfo;

    void Reflect(engine::FieldList& f) override;

    /// Handed to the system service at the level start.
    bool EnableOpaqueTexture() const { return enableOpaqueTexture; }
    /// A failure moves on to the next level instead of retrying.
    bool ForceNextOnFailure() const { return forceNextOnFailure; }
    /// Avatar whose unlock gauge runs after a clear; 0 none.
    std::int32_t UnlockAvatarId() const { return unlockAvatarId; }
    /// True for a challenger level.
    bool EnableChallenger() const { return challengerInfo.enable; }

    // --- State -------------------------------------------------------------------------------

    /// Outcome so far.
    StateType State() const { return state; }
    void SetState(StateType s) { state = s; }
    /// The spawned player, or null.
    Player* GetPlayer() const;
    /// The spawned enemies in spawn order (destroyed ones are skipped).
    engine::DrivenList<Enemy>& Enemies() { return enemies; }
    /// The scene camera the level moves, or null.
    engine::Camera* MainCamera() const;

    // --- Driver calls ------------------------------------------------------------------------

    /// Spawns field, enemies and player, places the camera and shows the start views. Any table,
    /// the profile and the seams may be null.
    void ManualStart(Main& main, ViewRoot* viewRoot, engine::Camera* mainCamera, const engine::Template* playerPrefab,
                     const std::vector<SkinData>& playerSkins, EnemyTable* enemyTable, const SkinTable* skinTable,
                     const ChallengerProfile* challengerProfile, SkinPreviewCaptureService* captureService,
                     bool skipChallengerCutIn, bool enableSkinView, bool existsNewSkin);
    /// One physics step; pointer is the driving pointer's normalized screen position.
    void ManualFixedUpdate(float deltaTime, bool pointerDown, const engine::Vec2& pointer, float pointerSensitivityX,
                           EnemyCursorView* enemyCursorView);
    /// One rendered frame, ending with the clear and fail decision.
    void ManualUpdate(float deltaTime, TargetCursor* targetCursor, EnemyCursorView* enemyCursorView);
    /// Before the driver destroys the level: frees the rendered cut-in.
    void ManualOnDestroy();
    /// Cleared at once (no sound, no clear direction).
    void ForceClear() { state = StateType::Cleared; }

    // --- Services to the inhabitants ---------------------------------------------------------

    /// A player sound at a world position, attenuated by its distance from the camera.
    void PlayPlayerSound(SE se, const std::string& name, const engine::Vec3& position);
    /// An enemy sound at a world position, attenuated by its distance from the camera.
    void PlayEnemySound(SE se, const std::string& name, const engine::Vec3& position);
    /// Decibels (0 or less) for a sound at position: 10 log10(baseDistance / d^2), d the camera
    /// distance; no attenuation within sqrt(baseDistance).
    float CalcVolumeAttenuation(const engine::Vec3& position, float baseDistance) const;
    /// Start a camera shake unless a stronger one runs.
    void PlayCameraVibration(float size, float seconds);
    /// Keep a phantom block stepped from now on.
    void RegisterPhantomBlock(PhantomBlock& block);
    /// Keep a severed body part stepped from now on (it stays in the world).
    void RegisterManPartPiece(ManPart& piece) override;
    /// The registered phantom blocks.
    engine::DrivenList<PhantomBlock>& PhantomBlocks() { return phantomBlocks; }
    /// The registered severed pieces.
    engine::DrivenList<ManPart>& ManPartPieces() { return manPartPieces; }

    // --- Steps of ManualStart ----------------------------------------------------------------

    /// The cut-in views; stands play still while one plays.
    void UpdateViews(float deltaTime);
    /// The field instance; existCutObject tells whether it holds a Cutter or a Laser. Null when
    /// neither the named field nor the default one loads.
    engine::GameObject* SpawnField(bool& existCutObject);
    /// One enemy per spawner in hierarchy order, ids 1, 2, ... over those that spawned.
    void SpawnEnemies(EnemyTable* enemyTable, bool enableCut, const SkinTable* skinTable,
                      const ChallengerProfile* challengerProfile);
    /// Dress a challenger: the spawner's skins when it has any, else a random set of the catalogue
    /// with a third of the draws taking one limb pair (a ninth both) from other sets; nothing from
    /// an empty catalogue.
    void ApplyEnemySkins(EnemyChallenger& enemy, const SkinTable& skinTable, const std::vector<SkinData>& skinsOverride);
    /// Replace the first entry of the arms (isArms) or legs type by a random one of the catalogue;
    /// unchanged when the catalogue has none of that type.
    static void OverrideRandomSkin(std::vector<SkinData>& skins, bool isArms, const SkinTable& skinTable);
    /// The player at the first player spawner (or the origin); null when it cannot be made.
    Player* SpawnPlayer(const engine::Template* playerPrefab, bool enableCut, const std::vector<SkinData>& skins);

    // --- Camera ------------------------------------------------------------------------------

    /// Generation 13 and older: follow the automatic target, once per frame.
    void UpdateCamera(float deltaTime);
    /// Generation 14: follow the heading, once per physics step.
    void UpdateCamera14(float deltaTime, float positionSmoothing, float rotationSmoothing);
    /// Generation 15 and later: as 14 with the height held at the offset's.
    void UpdateCamera15(float deltaTime, float positionSmoothing, float rotationSmoothing);
    /// Put the camera at cameraState14 and shake it.
    void ApplyCameraState14(float deltaTime);
    /// The unshaken pose of the newer cameras.
    const CameraState14& GetCameraState14() const { return cameraState14; }
    /// The running shake, if any.
    const std::optional<CameraVibrationState>& GetCameraVibrationState() const { return cameraVibrationState; }
    /// Camera forward at the moment of the clear, if cleared.
    const std::optional<engine::Vec3>& CameraForwardWhenCleared() const { return cameraForwardWhenCleared; }
    /// The camera settings of the game.
    const CameraSettings& GetCameraSettings() const;

private:
    // One shake step on the camera: advance the running shake and offset the camera by it.
    void ApplyCameraVibration(float deltaTime);
    // Filtered player position (p) and it raised to height 0 (p0).
    void FilterPlayerPosition(engine::Vec3& p, engine::Vec3& p0);
    // The horizontal heading of the unshaken camera, for a player without a heading.
    engine::Quat CurrentHeading() const;

    StateType state = StateType::None;
    engine::Ref<Player> player;
    engine::Ref<Main> main;
    engine::Ref<engine::Camera> mainCamera;
    // The start views: the top bar until the first touch, the cut-in while it plays.
    engine::Ref<BattleTopView> battleTopView;
    engine::Ref<VersusView> versusView;
    engine::Ref<VersusDynamicView> versusDynamicView;
    void ShowStartViews(ViewRoot* viewRoot, const ChallengerProfile* challengerProfile,
                        SkinPreviewCaptureService* captureService, bool skipChallengerCutIn, bool enableSkinView,
                        bool existsNewSkin);
    engine::Vec3 cameraOffset{0, 2, -3};
    engine::DrivenList<Enemy> enemies;
    engine::DrivenList<PhantomBlock> phantomBlocks;
    engine::DrivenList<ManPart> manPartPieces;
    std::optional<engine::Vec3> cameraForwardWhenCleared;
    LowPassFilter3 playerPositionFilter;
    std::optional<CameraVibrationState> cameraVibrationState;
    CameraState14 cameraState14;
    // The filtered player position (raised to 0) that cameraState14 was placed against.
    engine::Vec3 cameraAnchor14{0, 0, 0};
};

}  // namespace game
