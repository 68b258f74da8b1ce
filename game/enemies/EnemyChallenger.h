#pragma once
// A standard enemy that stands for a generated rival: a label with the rival's name and country
// flag floats above its body and always faces the camera, and the level may dress it in skins as
// the player wears them. Everything else is the standard enemy's.
#include "engine/core/Object.h"
#include "game/enemies/EnemyNormal.h"
#include "game/progression/SkinTable.h"

#include <vector>

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace game {

/// The challenger enemy.
class EnemyChallenger : public EnemyNormal {
    ZB_COMPONENT(EnemyChallenger)
public:
    // --- Authored ----------------------------------------------------------------------------

    /// The floating label (a world-space canvas); may be absent.
    engine::Ref<engine::Canvas> canvas;
    /// Flag of the rival; may be absent.
    engine::Ref<engine::Image> countryFlagImage;
    /// Name of the rival; may be absent.
    engine::Ref<engine::Text> nameText;
    /// The level dresses this enemy in skins.
    bool enableSkin = false;

    void Reflect(engine::FieldList& f) override;

    /// The level dresses this enemy in skins.
    bool EnableSkin() const { return enableSkin; }
    /// Offset of the label from the body's position at start.
    const engine::Vec3& CanvasInitialPosition() const { return canvasInitialPosition; }

    // --- Enemy -------------------------------------------------------------------------------

    /// The standard start, then the label shows the profile's flag and name (each hidden when the
    /// profile, or its part, is missing).
    void ManualStart(Level& level, std::int32_t id, bool enableFriendlyAttack, bool disableFriendlyAttackMotionFactor,
                     bool enableCut, std::int32_t cameraVersion, const ChallengerProfile* challengerProfile) override;
    /// The standard frame, then the label follows the body and turns to face the camera.
    void ManualUpdate(float deltaTime, engine::Camera* mainCamera) override;
    /// Wear skins through the ragdoll controller.
    void ApplySkins(const std::vector<SkinData>& skins);

private:
    engine::Vec3 canvasInitialPosition{0, 0, 0};
};

}  // namespace game
