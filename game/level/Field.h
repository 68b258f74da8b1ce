#pragma once
// The root component of a field template: ground and surroundings of a level.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/MeshRenderer.h"

namespace game {

/// A level's field.
class Field final : public engine::Component {
    ZB_COMPONENT(Field)
public:
    /// The fog mesh, or none.
    engine::Ref<engine::MeshRenderer> fogRenderer;

    void Reflect(engine::FieldList& f) override { f("fogRenderer", fogRenderer); }

    /// Gives the fog renderer its own copy of its material with "_Color" set to colour; the
    /// template's material stays as it is.
    void SetFogColor(const engine::Vec4& colour);
};

}  // namespace game
