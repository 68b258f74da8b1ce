#pragma once
// Scene-wide look: fog and ambient light, and the render pipeline's quality controls that the
// resolution tuning changes at run time.

#include "engine/core/Math.h"

#include <cmath>

namespace engine {

/// Fog and ambient light of the scene being drawn.
class RenderSettings {
public:
    /// Linear fog between fogStartDistance and fogEndDistance (view distance, metres).
    static inline bool fog = true;
    static inline Vec4 fogColor{0.86f, 0.93f, 1.0f, 1};
    static inline float fogStartDistance = 25.0f;
    static inline float fogEndDistance = 90.0f;
    /// Light that reaches every surface.
    static inline Vec4 ambientLight{0.42f, 0.45f, 0.52f, 1};
};

/// The render pipeline's quality controls.
class RenderQuality {
public:
    /// Scale of each side of the rendered image against the screen (0.1 .. 2); the result is
    /// scaled to the screen. A non-finite value leaves the scale as it is.
    static float RenderScale() { return renderScale_; }
    static void SetRenderScale(float s) {
        if (std::isfinite(s)) renderScale_ = s < 0.1f ? 0.1f : (s > 2.0f ? 2.0f : s);
    }
    /// Size of the scene image for a screen of w x h at the render scale: each side scaled and
    /// rounded, at least 1, and both shrunk alike so that neither passes maxSide (the largest
    /// render buffer the GPU takes).
    static void ScaledSize(int w, int h, int maxSide, int& outW, int& outH) {
        float fw = float(w > 0 ? w : 0) * renderScale_, fh = float(h > 0 ? h : 0) * renderScale_;
        float big = fw > fh ? fw : fh;
        if (maxSide > 0 && big > float(maxSide)) {
            fw *= float(maxSide) / big;
            fh *= float(maxSide) / big;
        }
        outW = int(fw + 0.5f);
        outH = int(fh + 0.5f);
        if (outW < 1) outW = 1;
        if (outH < 1) outH = 1;
        if (maxSide > 0 && outW > maxSide) outW = maxSide;
        if (maxSide > 0 && outH > maxSide) outH = maxSide;
    }
    /// Multisample count: 1, 2, 4 or 8; anything else becomes 1.
    static int MsaaSamples() { return msaa_; }
    static void SetMsaaSamples(int n) { msaa_ = (n == 2 || n == 4 || n == 8) ? n : 1; }
    /// Shadow cascades of the main light: 1 or 2.
    static int ShadowCascades() { return cascades_; }
    static void SetShadowCascades(int n) { cascades_ = n >= 2 ? 2 : 1; }
    /// Distance from the camera up to which shadows are drawn, metres.
    static float ShadowDistance() { return shadowDistance_; }
    static void SetShadowDistance(float d) { shadowDistance_ = d > 0.5f ? d : 0.5f; }
    /// Side of the main light's shadow map in texels (per cascade).
    static int ShadowResolution() { return shadowResolution_; }
    static void SetShadowResolution(int r) { shadowResolution_ = r < 256 ? 256 : (r > 4096 ? 4096 : r); }
    /// Whether the opaque image is copied for materials that sample "_CameraOpaqueTexture".
    static bool OpaqueTexture() { return opaqueTexture_; }
    static void SetOpaqueTexture(bool on) { opaqueTexture_ = on; }

private:
    static inline float renderScale_ = 1.0f;
    static inline int msaa_ = 1;
    static inline int cascades_ = 1;
    static inline float shadowDistance_ = 64.0f;
    static inline int shadowResolution_ = 1024;
    static inline bool opaqueTexture_ = false;
};

}  // namespace engine
