/*
 * Runs one scale animation at a time. Open and Close only choose the end scales and hand them to
 * Start, which stores the state that ManualUpdate advances until its time is used up.
 */
#include "game/progression/Window.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace game {

namespace {
constexpr engine::Vec3 kCollapsed{1, 0, 1};
constexpr engine::Vec3 kFull{1, 1, 1};
}  // namespace

void Window::ManualStart() {
    root = GetGameObject()->GetComponent<engine::RectTransform>();
    GetTransform()->SetLocalScale(kCollapsed);
}

void Window::Open(float duration) { Start(kCollapsed, kFull, duration); }
void Window::Close(float duration) { Start(kFull, kCollapsed, duration); }

// Replaces a running animation and jumps to its start scale, so closing a half-open window first
// snaps it to full.
void Window::Start(const engine::Vec3& from, const engine::Vec3& to, float duration) {
    GetTransform()->SetLocalScale(from);
    animationState = AnimationState{from, to, 0, duration};
}

engine::Vec3 Window::Scale() const { return GetTransform()->LocalScale(); }

void Window::ManualUpdate(float deltaTime) {
    if (!animationState) return;
    AnimationState& a = *animationState;
    a.ElapsedTime += deltaTime;
    // A zero duration ends at once (t is then infinite or NaN; both end the animation below).
    const float t = a.Duration > 0 ? a.ElapsedTime / a.Duration : 1.0f;
    const float r = 1 - std::clamp(t, 0.0f, 1.0f);
    // Quadratic ease-out: halfway through, r is 0.5 and e is 0.75, so an opening panel is already
    // at three quarters height.
    const float e = std::clamp(1 - r * r, 0.0f, 1.0f);
    GetTransform()->SetLocalScale(a.StartScale + (a.TargetScale - a.StartScale) * e);
    if (a.ElapsedTime >= a.Duration) {
        GetTransform()->SetLocalScale(a.TargetScale);
        animationState.reset();
    }
}

}  // namespace game
