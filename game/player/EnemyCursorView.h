#pragma once
// Markers at the edge of the view for the living enemies that are off screen or behind the
// camera: each points at its enemy and is larger the nearer the enemy is to the player. The
// markers are scene objects placed on a plane in front of the camera; their pool only grows.
#include "engine/core/Component.h"
#include "engine/core/DrivenList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Template.h"
#include "game/flow/MainSeams.h"

#include <memory>
#include <vector>

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class Enemy;
class Player;

/// The screen-edge markers of enemies.
class EnemyCursorView final : public engine::Component, public IEnemyCursorView {
    ZB_COMPONENT(EnemyCursorView)
public:
    using Enemies = engine::DrivenList<Enemy>;

    /// One marker of this update.
    struct CursorInfo {
        /// Where it sits in the -1..1 view square.
        engine::Vec2 ViewportPos{0, 0};
        /// Its uniform scale.
        float Scale = 1;
    };

    // --- Authored ----------------------------------------------------------------------------

    /// One marker.
    std::shared_ptr<engine::Template> cursorPrefab;
    /// Distance in front of the camera at which markers are placed, metres.
    float planeDistance = 1;

    void Reflect(engine::FieldList& f) override;

    // --- Calls of the driver and the level ---------------------------------------------------

    /// Enable or disable the view; keep the camera.
    void ManualStart(bool enable, engine::Camera* mainCamera) override;
    EnemyCursorView* AsEnemyCursorView() override { return this; }
    /// Markers for this camera pose (nothing while disabled).
    void UpdateCursors(Player* player, Enemies& enemies);
    /// The same, once per rendered frame.
    void ManualUpdate(float deltaTime, Player* player, Enemies& enemies);
    /// The same, once per physics step.
    void ManualFixedUpdate(float fixedDeltaTime, Player* player, Enemies& enemies);

    /// Camera frame coordinates scaled to the view square: x and y within -1..1 on screen, z the
    /// depth (negative behind); zero when the point lies (nearly) in the camera's plane.
    static engine::Vec3 WorldToViewportPos(const engine::Camera& camera, const engine::Vec3& position, float aspect);
    /// The inverse of WorldToViewportPos.
    static engine::Vec3 ViewportToWorldPos(const engine::Camera& camera, const engine::Vec3& viewportPos, float aspect);
    /// The marker's place on the edge of the view square for a point at viewport (x, y, z) that
    /// is behind or off screen (the bottom edge for one straight behind); false on screen.
    static bool EdgePosition(const engine::Vec3& viewport, engine::Vec2& outPos);
    /// Marker scale for an enemy at distance from the player: 2 / max(0.1, d), within 0.1..1.
    static float ScaleForDistance(float distance);
    /// Width over height of the view the camera draws (the screen, or portrait 9:16 without one).
    static float ViewAspect();

    // --- Run-time state, read-only (tests, tools) --------------------------------------------

    /// This update's markers.
    const std::vector<CursorInfo>& CursorInfoList() const { return cursorInfoList; }
    /// The pool of marker instances.
    const std::vector<engine::Ref<engine::GameObject>>& Cursors() const { return cursors; }

private:
    engine::Ref<engine::Camera> mainCamera;
    bool enable = false;
    std::vector<engine::Ref<engine::GameObject>> cursors;
    std::vector<CursorInfo> cursorInfoList;
};

}  // namespace game
