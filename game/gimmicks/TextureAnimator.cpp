/*
 * Scrolls a material by writing tiling and offset into its texture transform every frame. Bind
 * runs on the first advance and puts a private copy into the renderer's slot.
 */
#include "game/gimmicks/TextureAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"

#include <cmath>

namespace game {

void TextureAnimator::Reflect(engine::FieldList& f) {
    f("materialIndex", materialIndex);
    f("tiling", tiling);
    f("scrollSpeed", scrollSpeed);
}

bool TextureAnimator::Bind() {
    if (bound) return material != nullptr;
    // Set before the checks, so a failed bind warns once and is not tried again.
    bound = true;
    engine::MeshRenderer* r = GetGameObject()->GetComponent<engine::MeshRenderer>();
    if (!r || materialIndex < 0 || size_t(materialIndex) >= r->materials.size() || !r->materials[size_t(materialIndex)]) {
        engine::Log::WarningF("TextureAnimator on \"{}\": no material {} to animate", GetGameObject()->Name(), materialIndex);
        return false;
    }
    material = r->materials[size_t(materialIndex)]->Copy();
    r->materials[size_t(materialIndex)] = material;
    return true;
}

void TextureAnimator::Update() { Advance(engine::Time::DeltaTime()); }

void TextureAnimator::Advance(float deltaTime) {
    if (!Bind()) return;
    // A non-finite step would spoil the offset for good, as each step adds to the last.
    if (std::isfinite(deltaTime) && deltaTime > 0 && engine::math::IsFinite(engine::Vec3(scrollSpeed, 0))) {
        // Kept in [0, 1): a long run never loses the offset's precision.
        offset += scrollSpeed * deltaTime;
        // Works for negative speeds too: -0.25 - floor(-0.25) gives 0.75.
        offset -= glm::floor(offset);
    }
    material->SetColor({tiling.x, tiling.y, offset.x, offset.y}, engine::Material::TextureTransformProperty);
}

}  // namespace game
