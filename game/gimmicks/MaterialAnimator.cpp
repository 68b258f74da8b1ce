/*
 * Drives a cosine blend between two pairs of colours and writes it to a private copy of one
 * material. Each frame Update calls Advance, which binds the material on first use, moves the
 * clock and sets the enabled colours. Without a usable material, Advance returns before touching
 * anything.
 */
#include "game/gimmicks/MaterialAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"

#include <cmath>

namespace game {

void MaterialAnimator::Reflect(engine::FieldList& f) {
    f("materialIndex", materialIndex);
    f("animateColor", animateColor);
    f("colorA", colorA);
    f("colorB", colorB);
    f("animateEmission", animateEmission);
    f("emissionA", emissionA);
    f("emissionB", emissionB);
    f("periodSeconds", periodSeconds);
    f("phaseOffset", phaseOffset);
}

/// Gives the renderer its own copy of the material, once; false when there is nothing to animate.
bool MaterialAnimator::Bind() {
    if (bound) return material != nullptr;
    // Set before the checks, so a failed bind warns once and is not tried again, even if a
    // renderer is added later.
    bound = true;
    engine::MeshRenderer* r = GetGameObject()->GetComponent<engine::MeshRenderer>();
    if (!r || materialIndex < 0 || size_t(materialIndex) >= r->materials.size() || !r->materials[size_t(materialIndex)]) {
        engine::Log::WarningF("MaterialAnimator on \"{}\": no material {} to animate", GetGameObject()->Name(), materialIndex);
        return false;
    }
    material = r->materials[size_t(materialIndex)]->Copy();
    // Without putting the copy back in the slot, the renderer would go on drawing the shared
    // asset.
    r->materials[size_t(materialIndex)] = material;
    return true;
}

void MaterialAnimator::Update() { Advance(engine::Time::DeltaTime()); }

void MaterialAnimator::Advance(float deltaTime) {
    if (!Bind()) return;
    // Wrapping keeps time small, so precision does not fade in long sessions; the cosine repeats
    // each period, so the wrap does not show.
    if (periodSeconds > 0 && std::isfinite(deltaTime) && deltaTime > 0) time = std::fmod(time + deltaTime, periodSeconds);
    const float phase = periodSeconds > 0 ? time / periodSeconds + phaseOffset : phaseOffset;
    // Phase 0 gives 0 (A), 0.25 gives 0.5, 0.5 gives 1 (B), and 1 is back at A.
    blend = 0.5f - 0.5f * std::cos(phase * 2 * 3.14159265f);
    if (animateColor) material->SetColor(colorA + (colorB - colorA) * blend);
    if (animateEmission) material->SetColor(emissionA + (emissionB - emissionA) * blend, "_EmissionColor");
}

}  // namespace game
