#pragma once
// An off-screen colour target of any size with an optional depth buffer. GPU objects are made
// by the renderer when first drawn into, and freed with the texture.
#include "engine/resources/Resource.h"

#include <functional>

namespace engine {

/// A texture that cameras render into and raw images show.
class RenderTexture : public Resource {
public:
    /// A w x h colour target, with a 24-bit depth buffer when depthBits > 0.
    RenderTexture(int width, int height, int depthBits = 24);
    ~RenderTexture() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int DepthBits() const { return depthBits_; }
    /// Change the size; GPU storage is rebuilt at the next draw.
    void SetSize(int width, int height);

    // Renderer side.
    /// GL colour texture name, 0 before the first draw.
    unsigned ColorTexture() const { return colorTex_; }
    /// GL framebuffer name, 0 before the first draw.
    unsigned Framebuffer() const { return fbo_; }
    /// Make the GPU objects when missing or stale; false when the driver refused.
    bool EnsureCreated();
    /// Free the GPU objects (the renderer calls it before the context goes).
    void Release();

private:
    int width_, height_, depthBits_;
    unsigned colorTex_ = 0, depthRb_ = 0, fbo_ = 0;
    int builtW_ = 0, builtH_ = 0;
};

}  // namespace engine
