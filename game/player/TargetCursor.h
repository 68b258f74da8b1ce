#pragma once
// The lock-on cursor: a spinning ring over the player's automatic target that shrinks in, stays
// and fades out. The driver creates it under the main canvas and updates it every frame; the
// player shows it on a new target and hides it when the target is dropped.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/flow/MainSeams.h"

namespace engine {
class Camera;
class Image;
}  // namespace engine

namespace game {

class Enemy;

/// The lock-on cursor.
class TargetCursor final : public engine::Component, public ITargetCursor {
    ZB_COMPONENT(TargetCursor)
public:
    // --- Authored ----------------------------------------------------------------------------

    /// The ring.
    engine::Ref<engine::Image> icon;
    /// Scale and opacity when shown.
    float initialScale = 1, initialAlpha = 1;
    /// Scale and opacity after shrinking.
    float targetScale = 1, targetAlpha = 1;
    /// Durations of the three phases, seconds.
    float shrinkDuration = 0, stayDuration = 0, fadeDuration = 0;
    /// Spin of the ring about its own z axis, degrees per second.
    float rotationSpeed = 0;
    /// Authored, not used.
    float cursorSpeed = 0;

    void Reflect(engine::FieldList& f) override;

    // --- ITargetCursor -----------------------------------------------------------------------

    /// Keep the camera; hide the icon.
    void ManualStart(engine::Camera* mainCamera) override;
    /// Once per rendered frame: place, spin and run the phases.
    void ManualUpdate(float deltaTime) override;
    /// Forget the enemy; hide the icon.
    void Hide() override;
    TargetCursor* AsTargetCursor() override { return this; }

    /// Mark enemy (may be null): the phase clock starts now; the icon shows once the enemy is
    /// first seen on screen.
    void Show(Enemy* enemy);
    /// 1 - (1 - t)^2.
    static float Ease(float t);

    // --- Run-time state, read-only (tests, tools) --------------------------------------------

    /// The marked enemy, or null.
    Enemy* TargetEnemy() const;
    /// Seconds since Show.
    float Time() const { return time; }
    /// Whether the icon is shown.
    bool IconVisible() const;
    /// The icon's scale and opacity now.
    float IconScale() const;
    float IconAlpha() const;
    /// The world point the cursor was last placed at (1 m in front of the camera).
    const engine::Vec3& WorldPosition() const { return worldPosition; }

private:
    void SetIconVisible(bool visible);
    void SetIcon(float scale, float alpha);

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<Enemy> targetEnemy;
    float time = 0;
    float iconAngle = 0;
    engine::Vec3 worldPosition{0, 0, 0};
};

}  // namespace game
