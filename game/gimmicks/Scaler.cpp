/*
 * Once per world step Advance moves blend between 0 and 1, along a cosine when pulsing or at a
 * steady rate towards the chosen end. Apply then turns blend into a scale and refreshes the
 * colliders, which is skipped while blend stands still.
 */
#include "game/gimmicks/Scaler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

#include <cmath>
#include <vector>

namespace game {

void Scaler::Reflect(engine::FieldList& f) {
    f("minScale", minScale);
    f("maxScale", maxScale);
    f("periodSeconds", periodSeconds);
    f("pulse", pulse);
    f("growing", growing);
    f.Handler("Grow", &Scaler::Grow);
    f.Handler("Shrink", &Scaler::Shrink);
}

void Scaler::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Advance(engine::Time::FixedDeltaTime());
}

void Scaler::Advance(float deltaTime) {
    if (!(deltaTime > 0) || !(periodSeconds > 0)) return;
    const float before = blend;
    if (pulse) {
        phase = std::fmod(phase + deltaTime / periodSeconds, 1.0f);
        // Phase 0 gives 0, 0.25 gives 0.5 and 0.5 gives 1, then it comes back down.
        blend = 0.5f - 0.5f * std::cos(phase * 2 * 3.14159265f);  // eases at both ends
    } else {
        // One way takes half a period: 1.5 s when periodSeconds is 3.
        blend = engine::math::MoveTowards(blend, growing ? 1.0f : 0.0f, 2 * deltaTime / periodSeconds);
    }
    // The first step applies even an unchanged blend, so the object takes its starting scale.
    if (blend != before || !applied) Apply();
}

void Scaler::Apply() {
    applied = true;
    GetTransform()->SetLocalScale(engine::math::Lerp(minScale, maxScale, blend));
    // Shapes take the world scale when built.
    colliders.clear();
    GetGameObject()->GetComponentsInChildren(colliders);
    for (engine::Collider* c : colliders) c->Refresh();
}

}  // namespace game
