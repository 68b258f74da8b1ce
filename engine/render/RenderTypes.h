#pragma once
// Registration of the render components with the component registry (templates name them).

namespace engine {

/// Register MeshFilter, MeshRenderer, Camera, Light and TrailRenderer. Idempotent.
void RegisterRenderTypes();

}  // namespace engine
