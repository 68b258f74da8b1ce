/*
 * Colours a field's fog by replacing the renderer's first material with a tinted copy; without a
 * renderer or material nothing changes.
 */
#include "game/level/Field.h"

namespace game {

void Field::SetFogColor(const engine::Vec4& colour) {
    engine::MeshRenderer* renderer = fogRenderer.Get();
    if (!renderer || !renderer->SharedMaterial()) return;
    auto copy = renderer->SharedMaterial()->Copy();
    copy->SetColor(colour, engine::Material::ColorProperty);
    renderer->materials[0] = std::move(copy);
}

}  // namespace game
