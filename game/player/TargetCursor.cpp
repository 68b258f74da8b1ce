/*
 * Runs a lock-on ring through shrink, hold and fade phases over an enemy's projected chest point.
 * ManualStart supplies the camera, Show sets the enemy and rewinds the clock, and each
 * ManualUpdate positions the ring, spins it and picks the phase from the elapsed time. The clock
 * stands still until the enemy is first on screen. Losing the enemy or the camera, or finishing
 * the fade, ends in Hide.
 */
#include "game/player/TargetCursor.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/Enemy.h"

#include <algorithm>

namespace game {

using engine::Vec2;
using engine::Vec3;

void TargetCursor::Reflect(engine::FieldList& f) {
    f("icon", icon);
    f("initialScale", initialScale);
    f("initialAlpha", initialAlpha);
    f("targetScale", targetScale);
    f("targetAlpha", targetAlpha);
    f("shrinkDuration", shrinkDuration);
    f("stayDuration", stayDuration);
    f("fadeDuration", fadeDuration);
    f("rotationSpeed", rotationSpeed);
    f("cursorSpeed", cursorSpeed);
}

Enemy* TargetCursor::TargetEnemy() const { return targetEnemy.Get(); }

float TargetCursor::Ease(float t) { return 1 - (1 - t) * (1 - t); }

bool TargetCursor::IconVisible() const {
    const engine::Image* i = icon.Get();
    return i && i->GetGameObject()->ActiveSelf();
}
float TargetCursor::IconScale() const {
    const engine::Image* i = icon.Get();
    return i ? i->GetTransform()->LocalScale().x : 0;
}
float TargetCursor::IconAlpha() const {
    const engine::Image* i = icon.Get();
    return i ? i->color.a : 0;
}

void TargetCursor::SetIconVisible(bool visible) {
    if (engine::Image* i = icon.Get()) i->GetGameObject()->SetActive(visible);
}

void TargetCursor::SetIcon(float scale, float alpha) {
    if (engine::Image* i = icon.Get()) {
        i->GetTransform()->SetLocalScale({scale, scale, 1});
        i->color.a = alpha;
    }
}

void TargetCursor::ManualStart(engine::Camera* camera) {
    mainCamera = camera;
    SetIconVisible(false);
}

void TargetCursor::Show(Enemy* enemy) {
    targetEnemy = enemy;
    time = 0;
    SetIcon(initialScale, initialAlpha);
    SetIconVisible(false);
}

void TargetCursor::Hide() {
    targetEnemy.Reset();
    SetIconVisible(false);
}

void TargetCursor::ManualUpdate(float deltaTime) {
    Enemy* enemy = targetEnemy.Get();
    engine::Camera* camera = mainCamera.Get();
    if (!enemy || !camera) {
        Hide();
        return;
    }
    const engine::EventSystem* es = engine::EventSystem::Current();
    // Without an event system the size is 0 by 0, so the bounds test below cannot pass and a
    // hidden ring stays hidden.
    const float w = es ? es->ScreenWidth() : 0, h = es ? es->ScreenHeight() : 0;
    const Vec3 screen = camera->WorldToScreenPoint(enemy->ChestPosition(), w, h);
    // Positive z keeps out points behind the camera. The test only turns the ring on: leaving the
    // screen later does not hide it.
    if (screen.z > 0 && screen.x > 0 && screen.x < w && screen.y > 0 && screen.y < h) SetIconVisible(true);
    // Returning before the clock advances keeps the shrink phase from being spent while the enemy
    // is off screen.
    if (!IconVisible()) return;

    Vec3 origin, direction;
    camera->ScreenPointToRay({screen.x, screen.y}, w, h, origin, direction);
    worldPosition = camera->GetTransform()->Position() + direction;
    // The main canvas draws over the screen: the ring goes under the enemy's screen point.
    if (auto* rt = GetGameObject()->GetComponent<engine::RectTransform>()) {
        const engine::Canvas* canvas = GetGameObject()->GetComponentInParent<engine::Canvas>(true);
        const float k = canvas ? canvas->ScaleFactor(w, h) : 1;
        // With both anchors at (0, 0) the position counts from that corner of the parent; dividing
        // by the canvas scale turns pixels into canvas units, so x = 600 at scale 2 becomes 300.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = Vec2{screen.x, screen.y} / (k > 0 ? k : 1.0f);
    } else {
        GetTransform()->SetPosition(worldPosition);
    }

    time += deltaTime;
    // Show leaves this angle alone, so the spin carries on from one target to the next.
    iconAngle += rotationSpeed * deltaTime;
    if (engine::Image* i = icon.Get()) i->GetTransform()->SetLocalRotation(engine::math::AngleAxis(iconAngle, {0, 0, 1}));

    const float s = shrinkDuration, k = stayDuration, f = fadeDuration;
    if (time < s) {
        const float e = std::clamp(Ease(time / s), 0.0f, 1.0f);
        SetIcon(initialScale + (targetScale - initialScale) * e, initialAlpha + (targetAlpha - initialAlpha) * e);
    } else if (time < s + k) {
        SetIcon(targetScale, targetAlpha);
    } else if (time < s + k + f) {
        // Same curve as Ease: halfway through the fade u is 0.5, e is 0.75 and a quarter of
        // targetAlpha is left.
        const float u = 1 - (time - s - k) / f;
        const float e = std::clamp(1 - u * u, 0.0f, 1.0f);
        SetIcon(targetScale, targetAlpha * (1 - e));
    } else {
        Hide();
    }
}

}  // namespace game
