#pragma once
// The OpenGL renderer: cameras in depth order, each drawing its culled layers with a toon look
// (banded light, soft shadow map of the first directional light, fog, gradient sky), trails and
// debug lines. The main image is rendered at the render scale with multisampling into its own
// target, then scaled into the presentation target at screen size; the UI draws on that, and
// the window shows it. Uses only what OpenGL ES 3.0 also has.
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class Camera;
class Material;
class MeshFilter;
class MeshRenderer;
class Light;
class TrailRenderer;
class RenderTexture;

/// Counters of the last frame.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compile the shaders with the context's version line ("#version 330 core\n"). False with one error.
    bool Init(const std::string& shaderVersionLine);
    /// Free every GPU object; call before the context goes.
    void Shutdown();

    /// Draw every active camera of the scene into the presentation target of screenW x screenH.
    void RenderScene(Scene& scene, int screenW, int screenH);
    /// Draw one camera into its target texture (off-screen rendering of one layer, previews).
    void RenderCameraToTexture(Scene& scene, Camera& camera);
    /// Bind the presentation target for overlay drawing (the UI draws here after RenderScene).
    void BindPresentTarget();
    /// Copy the presentation target to the window's framebuffer.
    void PresentToScreen();
    /// Read the presentation target as RGBA8, rows from the top.
    bool ReadPresentPixels(std::vector<std::uint8_t>& outRgba, int& outW, int& outH);

    /// Counters of the last RenderScene.
    const RenderStats& Stats() const { return stats_; }
    /// The shader version line shaders were built with.
    const std::string& VersionLine() const { return version_; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string version_;
    RenderStats stats_;
};

}  // namespace engine
