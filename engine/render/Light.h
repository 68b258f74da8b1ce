#pragma once
// A directional light. The first active one lights the scene and casts the shadows.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// Sun-like light shining along its transform's forward.
class Light : public Component {
    ZB_COMPONENT(Light)
public:
    Vec4 color{1, 0.97f, 0.92f, 1};
    float intensity = 1.0f;
    /// Casts shadows through the shadow map.
    bool shadows = true;
    /// How dark a fully shadowed surface gets (0 none, 1 black).
    float shadowStrength = 0.55f;

    void Reflect(FieldList& f) override;
};

}  // namespace engine
