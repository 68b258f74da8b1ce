/*
 * Derives the banner's look from a visible flag and a clock: Show restarts the clock, Advance
 * moves it, and Apply writes scale and opacity to the elements. Only the time accumulates, so the
 * pose depends on elapsed seconds, not on the number of frames.
 */
#include "game/flow/LevelComplete.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace game {

void LevelComplete::Reflect(engine::FieldList& f) {
    f("label", label);
    f("backdrop", backdrop);
    f("text", text);
    f("damping", damping);
    f("frequency", frequency);
    f("fadeSpeed", fadeSpeed);
    f("backdropAlpha", backdropAlpha);
}

void LevelComplete::Update() { Advance(engine::Time::DeltaTime()); }

void LevelComplete::Show() {
    visible = true;
    time = 0;
    Apply();
}

void LevelComplete::Hide() {
    visible = false;
    Apply();
}

float LevelComplete::Scale() const {
    if (!visible) return 0;
    // With damping 7 and frequency 14, time 0 gives 1 - 1 = 0; at 0.224 s the cosine is -1 and the
    // scale peaks near 1.21.
    return 1.0f - std::exp(-damping * time) * std::cos(frequency * time);
}

void LevelComplete::Advance(float deltaTime) {
    // The negated comparison also turns away a NaN step, which would otherwise spoil time until
    // the next Show.
    if (!visible || !(deltaTime > 0)) return;
    time += deltaTime;
    Apply();
}

void LevelComplete::Apply() {
    if (engine::Text* t = label.Get()) {
        engine::GameObject* g = t->GetGameObject();
        if (g->ActiveSelf() != visible) g->SetActive(visible);
        if (visible) {
            t->text = text;
            g->GetTransform()->SetLocalScale(engine::Vec3(std::max(0.0f, Scale())));
        }
    }
    if (engine::Graphic* b = backdrop.Get()) {
        engine::GameObject* g = b->GetGameObject();
        if (g->ActiveSelf() != visible) g->SetActive(visible);
        if (visible) b->color.a = backdropAlpha * (1.0f - std::exp(-fadeSpeed * time));
    }
}

}  // namespace game
