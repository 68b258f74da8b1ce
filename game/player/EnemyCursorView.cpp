/*
 * Projects the chest of each living enemy into the view square, moves those out of view to its
 * edge and lays pooled marker objects there. UpdateCursors runs the whole path: it first rebuilds
 * the list of marker places and scales, then grows the pool to match, then poses one marker per
 * entry and hides the surplus. ManualStart has to supply a camera and enable the view before any
 * of this happens. The projection helpers are static and share no state.
 */
#include "game/player/EnemyCursorView.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/resources/AssetField.h"
#include "engine/ui/EventSystem.h"
#include "game/enemies/Enemy.h"
#include "game/player/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::Vec2;
using engine::Vec3;

void EnemyCursorView::Reflect(engine::FieldList& f) {
    f("cursorPrefab", cursorPrefab);
    f("planeDistance", planeDistance);
}

void EnemyCursorView::ManualStart(bool inEnable, engine::Camera* camera) {
    enable = inEnable;
    SetEnabled(inEnable);
    mainCamera = camera;
}

float EnemyCursorView::ViewAspect() {
    const engine::EventSystem* es = engine::EventSystem::Current();
    if (es && es->ScreenWidth() > 0 && es->ScreenHeight() > 0) return es->ScreenWidth() / es->ScreenHeight();
    return 9.0f / 16.0f;
}

Vec3 EnemyCursorView::WorldToViewportPos(const engine::Camera& camera, const Vec3& position, float aspect) {
    const engine::Transform* t = camera.GetTransform();
    const Vec3 p = glm::inverse(t->Rotation()) * (position - t->Position());
    // The relative term cannot exceed |p.z| itself, so the tiny absolute floor decides, and it
    // guards the divisions below. The zero returned reads as on screen in EdgePosition, so such a
    // point gets no marker.
    if (std::fabs(p.z) < std::max(std::fabs(p.z) * 0.000001f, 8 * std::numeric_limits<float>::min()))
        return Vec3{0, 0, 0};
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::math::Deg2Rad);
    // Dividing by a negative depth mirrors x and y for points behind. With a 90 degree view and
    // aspect 1, (1, 0, -2) gives x = -0.5 although the point lies to the right.
    return {p.x / (tanHalf * aspect * p.z), p.y / (tanHalf * p.z), p.z};
}

Vec3 EnemyCursorView::ViewportToWorldPos(const engine::Camera& camera, const Vec3& v, float aspect) {
    const engine::Transform* t = camera.GetTransform();
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::math::Deg2Rad);
    return t->Position() + t->Rotation() * Vec3{v.x * v.z * tanHalf * aspect, v.y * v.z * tanHalf, v.z};
}

bool EnemyCursorView::EdgePosition(const Vec3& viewport, Vec2& outPos) {
    float x = viewport.x, y = viewport.y;
    const float m = std::max(std::fabs(x), std::fabs(y));
    const bool behind = viewport.z < 0;
    if (!behind && !(m > 1)) return false;
    if (!std::isfinite(m)) return false;
    // Straight behind there is no direction to point along: the marker sits at the bottom edge,
    // as a player turns round to look behind.
    if (!(m > 0)) {
        outPos = {0, -1};
        return true;
    }
    // Undoes the mirroring of the projection, so the marker shows the side to turn to: x = -0.5
    // behind becomes 0.5, then 1 at the edge.
    if (behind) {
        x = -x;
        y = -y;
    }
    // Dividing by the larger coordinate puts the point on the square's border and keeps its
    // direction: (2, 1) becomes (1, 0.5).
    outPos = {x / m, y / m};
    return true;
}

float EnemyCursorView::ScaleForDistance(float distance) {
    // Full size up to 2 metres, 0.5 at 4 and the minimum 0.1 from 20 onwards.
    return std::clamp(2.0f / std::max(0.1f, distance), 0.1f, 1.0f);
}

void EnemyCursorView::ManualUpdate(float, Player* player, Enemies& enemies) { UpdateCursors(player, enemies); }
void EnemyCursorView::ManualFixedUpdate(float, Player* player, Enemies& enemies) { UpdateCursors(player, enemies); }

void EnemyCursorView::UpdateCursors(Player* player, Enemies& enemies) {
    engine::Camera* camera = mainCamera.Get();
    if (!enable || !Enabled() || !camera) return;
    const float aspect = ViewAspect();
    cursorInfoList.clear();
    const Vec3 from = player ? player->Position() : camera->GetTransform()->Position();
    enemies.ForEach([&](Enemy& e) {
        if (e.IsDead()) return;
        const Vec3 chest = e.ChestPosition();
        Vec2 pos;
        if (!EdgePosition(WorldToViewportPos(*camera, chest, aspect), pos)) return;
        cursorInfoList.push_back({pos, ScaleForDistance(glm::distance(from, chest))});
    });
    while (cursors.size() < cursorInfoList.size() && cursorPrefab) {
        engine::GameObject* g = engine::Instantiate(*cursorPrefab, GetTransform());
        if (!g) break;
        cursors.emplace_back(g);
    }
    const engine::Transform* ct = camera->GetTransform();
    // Walks the whole pool, not just the list, so markers left from an update with more enemies
    // are switched off.
    for (size_t i = 0; i < cursors.size(); ++i) {
        engine::GameObject* g = cursors[i].Get();
        if (!g) continue;
        if (i >= cursorInfoList.size()) {
            g->SetActive(false);
            continue;
        }
        const CursorInfo& info = cursorInfoList[i];
        // Angle 0 is the right edge and 90 the top. Turning about the camera's forward axis keeps
        // the marker facing as the camera does.
        const float angle = std::atan2(info.ViewportPos.y, info.ViewportPos.x) * engine::math::Rad2Deg;
        const engine::Quat rotation = engine::math::AngleAxis(angle, ct->Forward()) * ct->Rotation();
        engine::Transform* t = g->GetTransform();
        t->SetPositionAndRotation(ViewportToWorldPos(*camera, {info.ViewportPos.x, info.ViewportPos.y, planeDistance}, aspect),
                                  rotation);
        t->SetLocalScale({info.Scale, info.Scale, info.Scale});
        g->SetActive(true);
    }
}

}  // namespace game
