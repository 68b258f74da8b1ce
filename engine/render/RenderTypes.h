#pragma once
// Registration of the render components with the component registry (templates name them).

namespace engine {

/// Register MeshFilter, MeshRenderer, Camera, Light and TrailRenderer with the component
/// registry, and Material as the asset type "Material". Idempotent.
void RegisterRenderTypes();

}  // namespace engine
