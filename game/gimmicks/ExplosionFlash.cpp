/*
 * Plays a one-shot flash driven by its age: Awake sets the first size and gives the renderer its
 * own materials, then each Update derives scale and alpha afresh from age over lifetime.
 */
#include "game/gimmicks/ExplosionFlash.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"

#include <algorithm>

namespace game {

void ExplosionFlash::Reflect(engine::FieldList& f) {
    f("startScale", startScale);
    f("endScale", endScale);
    f("lifetime", lifetime);
}

void ExplosionFlash::Awake() {
    GetTransform()->SetLocalScale(engine::math::One * startScale);
    if (auto* r = GetGameObject()->GetComponent<engine::MeshRenderer>())
        for (auto& m : r->materials)
            if (m) {
                m = m->Copy();
                // The authored alpha is kept because Update overwrites the colour's alpha every
                // frame.
                startAlpha = m->GetColor().a;
            }
}

void ExplosionFlash::Update() {
    age += engine::Time::DeltaTime();
    // A lifetime of 0 or less counts as finished, so the first Update destroys the object.
    const float t = lifetime > 0 ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
    // From 0.5 to 6, halfway through is 0.5 + 5.5 * 0.5 = 3.25.
    GetTransform()->SetLocalScale(engine::math::One * (startScale + (endScale - startScale) * t));
    if (auto* r = GetGameObject()->GetComponent<engine::MeshRenderer>())
        for (auto& m : r->materials)
            if (m) {
                engine::Vec4 c = m->GetColor();
                c.a = startAlpha * (1 - t);
                m->SetColor(c);
            }
    if (t >= 1) engine::Destroy(GetGameObject());
}

}  // namespace game
