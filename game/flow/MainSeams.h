#pragma once
// What the driver calls of objects that later work adds (the marketing test kit, the pseudo
// ranking, the cursors, the view root, the skin views and the preview renderer). Each is an
// interface a component implements; the driver holds it by InterfaceRef and meets none until the
// object exists, and the feature is then off. A later object only implements its interface and
// is handed to the driver (Main::Set...); the driver's calls are already in place.
#include "engine/core/InterfaceRef.h"
#include "engine/core/Routine.h"
#include "game/flow/UserData.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class Camera;
}

namespace game {

class AvatarTable;
class ChallengerProfile;
class ChallengerProfileTable;
class EnemyCursorView;
class Main;
class SkinPreviewCaptureService;
class SkinTable;
class TargetCursor;
class ViewRoot;
class ViewTable;

/// An opponent profile of the pseudo ranking: the current and retried level's challenger.
struct PseudoPlayer {
    /// Ranking id; -1 for a profile drawn outside the ranking.
    std::int32_t Id = -1;
    /// Ranking score.
    std::int32_t Score = 0;
    /// The generated profile (name, flag, looks); null while the profile table cannot draw one.
    std::shared_ptr<const ChallengerProfile> Profile;
};

/// The marketing test kit: told of level starts and ends.
class ICpiTestKit {
public:
    virtual ~ICpiTestKit() = default;
    /// A level started.
    virtual void OnLevelStart() = 0;
    /// A level ended; lastListedLevel when it was the last of the level names.
    virtual void OnLevelEnd(bool lastListedLevel) = 0;
};

/// The pseudo ranking and challenger matching.
class IPseudoRankingService {
public:
    virtual ~IPseudoRankingService() = default;
    /// Start with the view root, the profile table, the number of players and the player's score.
    virtual void ManualStart(ViewRoot* viewRoot, const ChallengerProfileTable& profiles, std::int32_t playersCount,
                             std::int32_t score) = 0;
    /// Once per rendered frame.
    virtual void ManualUpdate(float deltaTime) = 0;
    /// Whether the ranking runs (started with players).
    virtual bool Enabled() const = 0;
    /// The opponent of a challenger level, or none.
    virtual std::optional<PseudoPlayer> Matching() = 0;
    /// A new opponent with id -1, score 0 and a random profile (outside the ranking).
    virtual PseudoPlayer RandomPlayer() = 0;
    /// The player's rank at a score.
    virtual std::int32_t CalcPlayerRank(std::int32_t score) = 0;
    /// The score after a won challenger level.
    virtual std::int32_t CalcWinnerScore(std::int32_t score) = 0;
    /// Open the ranking view.
    virtual void ShowPseudoRanking(Main& main, std::int32_t newScore, std::int32_t newRank, std::int32_t rankBefore) = 0;
    /// Whether the ranking view is still showing.
    virtual bool IsShowingRanking() const = 0;
};

/// The lock-on cursor instance.
class ITargetCursor {
public:
    virtual ~ITargetCursor() = default;
    /// Start with the scene camera.
    virtual void ManualStart(engine::Camera* mainCamera) = 0;
    /// Once per rendered frame.
    virtual void ManualUpdate(float deltaTime) = 0;
    /// Hide the cursor.
    virtual void Hide() = 0;
    /// The concrete cursor, handed to the level.
    virtual TargetCursor* AsTargetCursor() = 0;
};

/// Screen-edge markers of enemies.
class IEnemyCursorView {
public:
    virtual ~IEnemyCursorView() = default;
    /// Start, shown or not, with the scene camera.
    virtual void ManualStart(bool enable, engine::Camera* mainCamera) = 0;
    /// The concrete view, handed to the level.
    virtual EnemyCursorView* AsEnemyCursorView() = 0;
};

/// The open skin collection view.
class ISkinView {
public:
    virtual ~ISkinView() = default;
    /// Once per rendered frame; the view freezes play while open and destroys itself on close.
    virtual void ManualUpdate(float deltaTime) = 0;
};

/// Parent and loader of full-screen views.
class IViewRoot {
public:
    virtual ~IViewRoot() = default;
    /// The view table to load views by.
    virtual void SetViewTable(std::shared_ptr<ViewTable> table) = 0;
    /// Load and start the skin collection view, or none.
    virtual engine::InterfaceRef<ISkinView> OpenSkinView(Main& main, SkinPreviewCaptureService* capture,
                                                          UserData& userData, const SkinTable* skins,
                                                          const AvatarTable* avatars) = 0;
    /// Run the skin-get chance after a won challenger (ends at once when it has nothing to offer).
    virtual engine::Routine CoSkinGetChance(Main& main) = 0;
    /// Run the avatar unlock gauge of an avatar.
    virtual engine::Routine CoAvatarUnlock(Main& main, std::int32_t avatarId) = 0;
    /// The concrete root, handed to the level.
    virtual ViewRoot* AsViewRoot() = 0;
};

/// Renders skin and avatar previews.
class ISkinPreviewCaptureService {
public:
    virtual ~ISkinPreviewCaptureService() = default;
    /// The concrete service, handed to the level and the views.
    virtual SkinPreviewCaptureService* AsCaptureService() = 0;
};

}  // namespace game
