/*
 * Draws a scene with OpenGL: cameras render into an image at the render scale, which is resolved
 * if multisampled and then scaled into a screen-sized present target. RenderScene gathers the
 * enabled components, runs cameras that own a texture first, then the others by depth. For one
 * camera, RenderCamera fits the shadow map, clears, collects draw items and runs the opaque, sky,
 * transparent, trail and debug-line passes. These passes share GL state, the gathered lists and
 * the shadow matrices, so their order matters. Init must succeed before drawing, and Shutdown must
 * run while the context is still current.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TrailRenderer.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

// A colour texture of the given size, linear and clamped, for render targets.
GLuint NewColorTexture(int w, int h) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Null data reserves the storage without filling it. RGBA8 is also the format of the
    // multisampled renderbuffers in Target, and a resolving blit needs both sides to match on ES.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no mipmaps here, so the default mipmapped minification filter would leave the
    // texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

const char* kToonVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
uniform vec4 uTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vViewDist;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec4 v = uView * w;
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv * uTexST.xy + uTexST.zw;
    vViewDist = -v.z;
    gl_Position = uProj * v;
}
)";

// Lights a pixel in two bands: a normal-to-light cosine from 0.06 to 0.55 gives 0.75, and above
// 0.65 gives 1. Shadow multiplies the band, then uShadowStrength sets the floor: at 0.55 an unlit
// or fully shadowed pixel keeps 0.45. ShadowAt averages nine taps and fades over the last tenth of
// the shadow distance, so from 57.6 to 64. Fog is linear in view distance, so a range of 25 to 90
// gives half fog at 57.5, and it is mixed in last to cover rim light and emission too.
const char* kToonFs = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vViewDist;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMat[2];
uniform int uCascades;
uniform float uCascadeSplit;
uniform float uShadowDistance;
uniform float uShadowStrength;
uniform int uShadows;
uniform vec2 uShadowTexel;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform sampler2D uOpaqueTex;
uniform int uUseOpaque;
uniform vec2 uTargetSize;
out vec4 fragColor;

float ShadowAt(vec3 world, vec3 n) {
    if (uShadows == 0 || vViewDist > uShadowDistance) return 1.0;
    int c = (uCascades > 1 && vViewDist > uCascadeSplit) ? 1 : 0;
    // Push the lookup along the normal: cheap acne removal that keeps contact shadows.
    vec4 p = uShadowMat[c] * vec4(world + n * 0.04 * (1.0 + float(c) * 3.0), 1.0);
    vec3 s = p.xyz / p.w;
    if (s.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(s.xy + vec2(float(x), float(y)) * uShadowTexel, s.z - 0.0015));
    float lit = sum / 9.0;
    // Fade out towards the shadow distance so the edge does not show.
    float fade = clamp((uShadowDistance - vViewDist) / (uShadowDistance * 0.1), 0.0, 1.0);
    return mix(1.0, lit, fade);
}

void main() {
    vec4 base = uColor;
    if (uHasTex != 0) base *= texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = dot(n, uLightDir);
    // Two soft bands: the toon look.
    float band = smoothstep(-0.02, 0.06, ndl) * 0.75 + smoothstep(0.55, 0.65, ndl) * 0.25;
    float shadow = ShadowAt(vWorld, n);
    float lit = band * mix(1.0, shadow, uShadowStrength > 0.0 ? 1.0 : 0.0);
    lit = mix(1.0 - uShadowStrength, 1.0, lit);
    vec3 viewDir = normalize(uCamPos - vWorld);
    float rim = pow(1.0 - clamp(dot(n, viewDir), 0.0, 1.0), 3.0) * 0.18;
    vec3 color = base.rgb * (uAmbient + uLightColor * lit * 0.6) + rim + uEmission;
    if (uUseOpaque != 0) {
        vec2 uv = gl_FragCoord.xy / uTargetSize + n.xy * 0.02;
        color = mix(texture(uOpaqueTex, uv).rgb, color, base.a);
        base.a = 1.0;
    }
    if (uFog != 0) {
        float f = clamp((vViewDist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
}
)";

// Reads the position attribute alone, so the vertex arrays made by Upload serve the shadow pass
// unchanged; their normal and texture attributes are ignored.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// The colour goes nowhere, as the shadow framebuffer has its draw buffer set to none; the stage is
// there because an ES program needs a fragment shader to link.
const char* kDepthFs = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), so no vertex buffer is
// needed. The depth of 0.9999 lies just in front of the cleared value 1 and behind nearly all
// geometry.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, from the vertex id alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// Turns the pixel's point on the far plane back into world space and takes the direction from the
// camera to it. Upward directions blend from horizon to top; downward ones reach the full ground
// colour once the direction's y is -0.25, because of the factor 4.
const char* kSkyFs = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w - uCamPos);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uTop, pow(up, 0.6)) : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Positions arrive in world space, so there is no model matrix. PushLine supplies the matching
// layout of three position and four colour floats.
const char* kColorVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kColorFs = R"(
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Returns the shader name, or 0 after logging the driver's message. Both stages of a program pass
// the same name, so the log line does not say which stage failed.
GLuint Compile(GLenum type, const std::string& src, const char* name) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::ErrorF("Renderer: shader {} does not compile: {}", name, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

/// A shader program with its uniform locations looked up once.
struct Program {
    // Stays 0 until BuildProgram creates the program; Shutdown tests it before deleting.
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    // Looks a location up on first use and remembers it, including the -1 for a uniform the linker
    // dropped. GL ignores writes to location -1, so callers need no check. The cached values
    // belong to this link of the program: linking again would require emptying the map.
    GLint U(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        uniforms.emplace(name, l);
        return l;
    }
};

// Compiles both stages, links them and reports success. The version text has to lead the source
// because GLSL wants its directive first; the shader strings open with a line break, so the text
// needs none of its own.
bool BuildProgram(Program& p, const std::string& version, const char* vs, const char* fs, const char* name) {
    GLuint v = Compile(GL_VERTEX_SHADER, version + vs, name);
    GLuint f = Compile(GL_FRAGMENT_SHADER, version + fs, name);
    if (!v || !f) return false;
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Deleting an attached shader just marks it; GL keeps it until the program goes, so nothing
    // has to remember the two names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        Log::ErrorF("Renderer: shader {} does not link: {}", name, log);
        return false;
    }
    return true;
}

/// A colour target with depth, optionally multisampled, optionally with a sampleable colour.
struct Target {
    // One of color and colorRb is set, by sample count: a texture for one sample, a renderbuffer
    // for more. A multisampled target therefore has color 0 and must be blitted elsewhere before
    // it can be sampled.
    GLuint fbo = 0, color = 0, colorRb = 0, depthRb = 0;
    int w = 0, h = 0, samples = 0;
    // Deletes what exists and resets all fields, so a second call does nothing. There is no
    // destructor doing this: dropping a Target without calling it would lose the GL names.
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (colorRb) glDeleteRenderbuffers(1, &colorRb);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        *this = Target{};
    }
    // Makes the target match the request, rebuilding and losing its contents when the size or
    // sample count differs. The depth flag is not compared, so a given Target must be asked for
    // with the same flag each time. A rebuild leaves the new framebuffer bound and an early return
    // does not, so callers bind explicitly afterwards.
    bool Ensure(int width, int height, int msaa, bool depth) {
        if (fbo && w == width && h == height && samples == msaa) return true;
        Release();
        w = width;
        h = height;
        samples = msaa;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (msaa > 1) {
            glGenRenderbuffers(1, &colorRb);
            glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        } else {
            color = NewColorTexture(w, h);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        }
        if (depth) {
            glGenRenderbuffers(1, &depthRb);
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
            // The depth buffer takes the sample count of the colour buffer; attachments with
            // different counts make the framebuffer incomplete.
            if (msaa > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH24_STENCIL8, w, h);
            else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::ErrorF("Renderer: a {}x{} target with {} samples is not complete", w, h, msaa);
            // Back to the empty state, so the next Ensure tries again instead of accepting a
            // broken target.
            Release();
            return false;
        }
        return true;
    }
};

/// A mesh uploaded for one filter.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<std::pair<GLsizei, GLsizei>> subMeshes;  // first index, count
    // Weak, so the cache does not keep a replaced mesh in memory. Once the mesh is gone lock()
    // gives null, so a new mesh at the same address is not mistaken for the old one.
    std::weak_ptr<Mesh> mesh;
    unsigned version = ~0u;
    // Value of the frame counter at the last Upload call for this entry; DropStaleMeshes measures
    // age from it.
    long lastUsed = 0;
    // Frees the GL objects but keeps the other fields. Upload relies on the zeroed vao to see that
    // the entry must be filled again.
    void Release() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
};

/// One thing to draw this camera.
struct DrawItem {
    // Points into the meshes map. An unordered_map keeps its elements in place when it grows, so
    // uploads for later items leave this valid; erasing entries must wait until the items are
    // drawn.
    GpuMesh* gpu;
    int subMesh;
    // May be null; DrawItems then uses magenta.
    Material* material;
    Mat4 model;
    bool receiveShadows;
    // Camera to object origin, used to order transparent items.
    float sortDistance;
};

// The GL objects and per-frame working data behind Renderer. The shadow fields are overwritten for
// each camera, so a camera's shadow pass must be followed by its own drawing before another camera
// starts.
struct Renderer::Impl {
    Program toon, depth, sky, color;
    // Core GL and ES draw with a bound vertex array in mind, so the sky, which has no attributes,
    // binds this empty one.
    GLuint emptyVao = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint shadowTex = 0, shadowFbo = 0;
    int shadowW = 0, shadowH = 0;
    // scene has the render size, depth and maybe several samples; resolve is its single-sample
    // copy; opaque holds the image copied before transparent drawing; present has the screen size.
    Target scene, resolve, opaque, present;
    // Keyed by the filter's instance id, so two filters sharing one mesh upload it twice.
    std::unordered_map<int, GpuMesh> meshes;
    TextureCache textures;
    // Counts RenderScene calls, including those that return early for an empty screen.
    long frame = 0;
    // True while RenderScene runs: its gathered lists are current then.
    bool inScene = false;

    // Gathered per frame, kept to avoid allocating.
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<TrailRenderer*> trails;
    // Rebuilt by CollectItems for each camera, as the culling mask and distances differ.
    std::vector<DrawItem> opaqueItems, transparentItems;
    // Seven floats per vertex: position, then colour. Trails and debug lines share it, so
    // DrawColored has to empty it after drawing or one batch would leak into the next.
    std::vector<float> lineData;

    // World space to shadow texture coordinates, one per cascade. With a single cascade the second
    // entry keeps its earlier value and the shader does not read it.
    Mat4 shadowMats[2];
    // View distance at which the shader changes from cascade 0 to cascade 1.
    float cascadeSplit = 0;
    bool shadowsOn = false;
    // Borrowed from the scene and refreshed by Gather; null when there is no enabled light.
    Light* sun = nullptr;

    // Fills the component lists from the scene's roots and drops disabled components. The lists
    // hold raw pointers, good just until objects are created or destroyed. Whether an object is
    // active is tested later, where renderers, trails and cameras are used.
    void Gather(Scene& scene) {
        renderers.clear();
        cameras.clear();
        lights.clear();
        trails.clear();
        for (auto& root : scene.Roots()) {
            root->GetComponentsInChildren(renderers);
            root->GetComponentsInChildren(cameras);
            root->GetComponentsInChildren(lights);
            root->GetComponentsInChildren(trails);
        }
        auto off = [](auto* c) { return !c->Enabled(); };
        renderers.erase(std::remove_if(renderers.begin(), renderers.end(), off), renderers.end());
        cameras.erase(std::remove_if(cameras.begin(), cameras.end(), off), cameras.end());
        lights.erase(std::remove_if(lights.begin(), lights.end(), off), lights.end());
        trails.erase(std::remove_if(trails.begin(), trails.end(), off), trails.end());
        // Lower depth draws first, so higher cameras end up on top. The stable sort keeps scene
        // order for equal depths, so such cameras do not swap between frames.
        std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        sun = lights.empty() ? nullptr : lights.front();
    }

    // Returns the filter's GPU mesh, uploading when needed, or null when there is no mesh or it
    // has no vertices. It also marks the entry as used, so both the shadow pass and CollectItems
    // keep a mesh alive in the cache.
    GpuMesh* Upload(MeshFilter* filter) {
        const std::shared_ptr<Mesh>& mesh = filter->SharedMesh();
        if (!mesh || mesh->VertexCount() == 0) return nullptr;
        GpuMesh& g = meshes[filter->GetInstanceID()];
        g.lastUsed = frame;
        // Both tests count: the version catches arrays edited in place and reported by
        // MarkMeshChanged, the pointer catches another mesh object.
        if (g.vao && g.version == filter->MeshVersion() && g.mesh.lock() == mesh) return &g;
        g.Release();
        const auto& pos = mesh->Positions();
        const auto& nrm = mesh->Normals();
        const auto& uv = mesh->Uv();
        std::vector<float> v;
        v.reserve(pos.size() * 8);
        for (size_t i = 0; i < pos.size(); ++i) {
            // Normals and texture coordinates may be shorter than the positions; the gaps get an
            // upward normal and (0, 0) instead of reading past the end.
            Vec3 n = i < nrm.size() ? nrm[i] : Vec3(0, 1, 0);
            Vec2 t = i < uv.size() ? uv[i] : Vec2(0, 0);
            v.insert(v.end(), {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, t.x, t.y});
        }
        std::vector<Mesh::Index> idx;
        g.subMeshes.clear();
        // All sub-meshes go into one index buffer, remembered as start and count: lists of 36 and
        // 12 indices become (0, 36) and (36, 12). The indices need no shifting because the
        // sub-meshes share the same vertices.
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const auto& list = mesh->Indices(s);
            g.subMeshes.push_back({GLsizei(idx.size()), GLsizei(list.size())});
            idx.insert(idx.end(), list.begin(), list.end());
        }
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        // The element buffer binding is stored in the bound vertex array, so this has to come
        // after glBindVertexArray and before it is unbound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // The draw calls read these as GL_UNSIGNED_INT, so Mesh::Index must stay a 32-bit unsigned
        // type.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(Mesh::Index)), idx.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        // Recorded last, together with the version, so the next call can recognise this upload.
        g.mesh = mesh;
        g.version = filter->MeshVersion();
        return &g;
    }

    // Frees meshes not uploaded or reused for more than 120 frames. RenderScene calls it on frames
    // divisible by 60: a mesh last used in frame 60 has age 120 at frame 180 and stays, then goes
    // at frame 240.
    void DropStaleMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > 120) {
                it->second.Release();
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // One texture holds the cascades side by side: resolution 1024 with two cascades gives 2048 x
    // 1024. It is rebuilt when either setting changes, while the framebuffer is kept and gets the
    // new texture attached.
    void EnsureShadowMap(int res, int cascades) {
        int w = res * cascades, h = res;
        if (shadowTex && shadowW == w && shadowH == h) return;
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A sampler2DShadow needs compare mode: a lookup then returns how far the reference depth
        // passes the test, not the stored depth. Less-or-equal means lit when nothing nearer to
        // the light was drawn.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // The framebuffer has depth alone, so drawing to and reading from colour are both turned
        // off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowW = w;
        shadowH = h;
    }

    /// Fit a light-space box around the slice [from, to] of the camera's view and draw the casters.
    void ShadowCascade(int index, Camera& cam, float aspect, float from, float to, int res, RenderStats& stats) {
        const Transform* ct = cam.GetTransform();
        Vec3 camPos = ct->Position(), fwd = ct->Forward(), up = ct->Up(), right = ct->Right();
        // Tangent of half the vertical field of view. An orthographic camera does not use it, as
        // its half height is the same at all distances.
        float tanY = cam.orthographic ? 0 : std::tan(glm::radians(cam.fieldOfView) * 0.5f);
        Vec3 corners[8];
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the corner: 1 is right, 2 is up, 4 is the far end. So i = 5 is
            // the far, lower right corner.
            float d = (i & 4) ? to : from;
            float hy = cam.orthographic ? cam.orthographicSize : d * tanY, hx = hy * aspect;
            corners[i] = camPos + fwd * d + right * ((i & 1) ? hx : -hx) + up * ((i & 2) ? hy : -hy);
        }
        Vec3 center(0);
        for (auto& c : corners) center += c;
        center /= 8.0f;
        float radius = 0;
        // A sphere around the corners, not a tight box: its radius does not depend on where the
        // camera looks, so turning the camera does not resize the shadow area.
        for (auto& c : corners) radius = std::max(radius, glm::distance(c, center));
        // Rounded up to a sixteenth, so 10.01 becomes 10.0625. This absorbs small rounding
        // differences in the corner distances and keeps the sphere large enough.
        radius = std::ceil(radius * 16.0f) / 16.0f;
        Vec3 dir = sun->GetTransform()->Forward();
        // lookAt breaks down when the up vector is parallel to the view direction, so a light
        // shining almost straight down or up uses z instead.
        Vec3 lup = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // The eye stands two radii from the centre towards the light, so casters up to that far in
        // front of the slice's centre still fall within the depth range.
        Mat4 view = glm::lookAt(center - dir * radius * 2.0f, center, lup);
        // Snap the centre to whole texels so shadows do not shimmer as the camera moves.
        float texel = 2.0f * radius / float(res);
        Vec4 lc = view * Vec4(center, 1);
        Vec2 snap{std::floor(lc.x / texel) * texel - lc.x, std::floor(lc.y / texel) * texel - lc.y};
        Mat4 proj = glm::translate(Mat4(1), Vec3(snap.x / radius, snap.y / radius, 0)) *
                    glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 4.0f + 50.0f);
        Mat4 lightViewProj = proj * view;
        // Cascade 1 at resolution 1024 starts at x = 1024. Triangles are clipped to the light's
        // box, so they do not spill into the neighbouring tile.
        glViewport(index * res, 0, res, res);
        glUseProgram(depth.id);
        glUniformMatrix4fv(depth.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (MeshRenderer* r : renderers) {
            // The camera's culling mask is not consulted, so an object hidden from this camera by
            // its layer still casts a shadow.
            if (!r->castShadows || !r->GetGameObject()->ActiveInHierarchy()) continue;
            MeshFilter* f = r->GetGameObject()->GetComponent<MeshFilter>();
            GpuMesh* g = f ? Upload(f) : nullptr;
            if (!g) continue;
            Mat4 model = r->GetTransform()->LocalToWorldMatrix();
            glUniformMatrix4fv(depth.U("uModel"), 1, GL_FALSE, glm::value_ptr(model));
            glBindVertexArray(g->vao);
            for (auto& sm : g->subMeshes) {
                if (!sm.second) continue;
                glDrawElements(GL_TRIANGLES, sm.second, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(sm.first) * sizeof(Mesh::Index)));
                ++stats.drawCalls;
            }
        }
        // Clip space to the cascade's tile of the atlas.
        float n = float(ShadowCascadesInUse);
        // Maps -1..1 to 0..1 and squeezes x into the tile. With two cascades, index 1 gives x *
        // 0.25 + 0.75, which is the range 0.5 to 1; y and z become half plus 0.5.
        Mat4 bias = glm::translate(Mat4(1), Vec3((float(index) + 0.5f) / n, 0.5f, 0.5f)) * glm::scale(Mat4(1), Vec3(0.5f / n, 0.5f, 0.5f));
        shadowMats[index] = bias * lightViewProj;
    }
    // Set by RenderShadows before it calls ShadowCascade, which derives the tile width from it;
    // SetupToon passes the same number to the shader.
    int ShadowCascadesInUse = 1;

    // Draws the shadow map for one camera, replacing that of the camera before. It leaves the
    // shadow framebuffer, its viewport and disabled culling behind, so RenderCamera sets all three
    // again.
    void RenderShadows(Camera& cam, float aspect, RenderStats& stats) {
        shadowsOn = sun && sun->shadows && sun->shadowStrength > 0;
        if (!shadowsOn) return;
        int res = RenderQuality::ShadowResolution();
        int cascades = RenderQuality::ShadowCascades();
        ShadowCascadesInUse = cascades;
        EnsureShadowMap(res, cascades);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowW, shadowH);
        // glClear respects the depth mask, so with writes off the old shadows would remain.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Both sides write depth, so open or single-sided surfaces cast shadows whichever way they
        // face.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes stored depths slightly away from the light so that surfaces do not shadow
        // themselves. It works together with the normal shift and the small depth bias in the toon
        // shader.
        glPolygonOffset(1.5f, 3.0f);
        // Nothing beyond the far plane is visible. SetupToon takes the same minimum, so the
        // shader's fade ends where the map does.
        float dist = std::min(RenderQuality::ShadowDistance(), cam.farClipPlane);
        float nearD = cam.nearClipPlane;
        if (cascades > 1) {
            // The near cascade gets a quarter of the range and so much finer texels: a near plane
            // of 1 and a distance of 64 split at 16.75.
            cascadeSplit = nearD + (dist - nearD) * 0.25f;
            ShadowCascade(0, cam, aspect, nearD, cascadeSplit, res, stats);
            ShadowCascade(1, cam, aspect, cascadeSplit, dist, res, stats);
        } else {
            cascadeSplit = dist;
            ShadowCascade(0, cam, aspect, nearD, dist, res, stats);
        }
        // Left on, the offset would also shift the depths of the visible scene.
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Works out the three sky colours and draws the full-screen triangle. The horizon starts as
    // the background moved 55 percent towards white, so a channel of 0.2 becomes 0.64. A sky
    // material replaces the top colour, but without "_HorizonColor" the horizon still comes from
    // the camera's background.
    void DrawSky(Camera& cam, const Mat4& view, const Mat4& proj) {
        Vec3 top = Vec3(cam.backgroundColor), horizon = glm::mix(top, Vec3(1), 0.55f);
        if (cam.skyMaterial) {
            top = Vec3(cam.skyMaterial->GetColor());
            horizon = Vec3(cam.skyMaterial->HasProperty("_HorizonColor") ? cam.skyMaterial->GetColor("_HorizonColor") : Vec4(horizon, 1));
        }
        Vec3 ground = horizon * 0.8f;
        glUseProgram(sky.id);
        Mat4 inv = glm::inverse(proj * view);
        glUniformMatrix4fv(sky.U("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        Vec3 camPos = cam.GetTransform()->Position();
        glUniform3fv(sky.U("uCamPos"), 1, &camPos.x);
        glUniform3fv(sky.U("uTop"), 1, &top.x);
        glUniform3fv(sky.U("uHorizon"), 1, &horizon.x);
        glUniform3fv(sky.U("uGround"), 1, &ground.x);
        // Writes are off so the depth buffer keeps the opaque geometry alone for the passes that
        // follow; DrawSky turns them back on at its end.
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    // Selects the toon program and sets what is the same for all items of one camera. It must
    // follow RenderShadows, whose matrices, split and shadowsOn it reads. It ends with texture
    // unit 0 active, which DrawItems relies on when binding textures.
    void SetupToon(Camera& cam, const Mat4& view, const Mat4& proj, int targetW, int targetH) {
        glUseProgram(toon.id);
        glUniformMatrix4fv(toon.U("uView"), 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(toon.U("uProj"), 1, GL_FALSE, glm::value_ptr(proj));
        Vec3 camPos = cam.GetTransform()->Position();
        glUniform3fv(toon.U("uCamPos"), 1, &camPos.x);
        // The shader wants the direction towards the light, hence the minus. Without a light the
        // colour is black, and ambient, rim and emission remain.
        Vec3 ldir = sun ? -sun->GetTransform()->Forward() : Vec3(0, 1, 0);
        Vec3 lcol = sun ? Vec3(sun->color) * sun->intensity : Vec3(0);
        glUniform3fv(toon.U("uLightDir"), 1, &ldir.x);
        glUniform3fv(toon.U("uLightColor"), 1, &lcol.x);
        Vec3 amb = Vec3(RenderSettings::ambientLight);
        glUniform3fv(toon.U("uAmbient"), 1, &amb.x);
        glUniform1i(toon.U("uFog"), RenderSettings::fog ? 1 : 0);
        Vec3 fogc = Vec3(RenderSettings::fogColor);
        glUniform3fv(toon.U("uFogColor"), 1, &fogc.x);
        glUniform2f(toon.U("uFogRange"), RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
        glUniform1i(toon.U("uTex"), 0);
        glUniform1i(toon.U("uShadowMap"), 1);
        glUniform1i(toon.U("uOpaqueTex"), 2);
        glUniform2f(toon.U("uTargetSize"), float(targetW), float(targetH));
        glActiveTexture(GL_TEXTURE1);
        // Binding 0 is fine while shadows are off, because uShadows is then 0 and the shader
        // returns before sampling.
        glBindTexture(GL_TEXTURE_2D, shadowsOn ? shadowTex : 0);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(toon.U("uCascades"), ShadowCascadesInUse);
        glUniform1f(toon.U("uCascadeSplit"), cascadeSplit);
        glUniform1f(toon.U("uShadowDistance"), shadowsOn ? std::min(RenderQuality::ShadowDistance(), cam.farClipPlane) : 0.0f);
        glUniform1f(toon.U("uShadowStrength"), sun ? sun->shadowStrength : 0.0f);
        // Uploads both matrices from the start of the array, whatever the cascade count.
        glUniformMatrix4fv(toon.U("uShadowMat"), 2, GL_FALSE, glm::value_ptr(shadowMats[0]));
        if (shadowW > 0) glUniform2f(toon.U("uShadowTexel"), 1.0f / float(shadowW), 1.0f / float(shadowH));
    }

    // Draws a list with the toon program, which SetupToon must have made current. Per-item
    // uniforms are written for all items, defaults included; otherwise a material without emission
    // or texture transform would inherit those of the item before it.
    void DrawItems(std::vector<DrawItem>& items, bool opaquePass, RenderStats& stats) {
        for (DrawItem& it : items) {
            Material* m = it.material;
            Vec4 c = m ? m->GetColor() : Vec4(1, 0, 1, 1);
            glUniform4fv(toon.U("uColor"), 1, &c.x);
            const Vec4 e = m && m->HasProperty(Material::EmissionColorProperty)
                               ? m->GetColor(Material::EmissionColorProperty) : Vec4(0, 0, 0, 0);
            glUniform3f(toon.U("uEmission"), e.x, e.y, e.z);
            // The default of scale 1 and offset 0 leaves the texture coordinates as they are.
            const Vec4 st = m && m->HasProperty(Material::TextureTransformProperty)
                                ? m->GetColor(Material::TextureTransformProperty) : Vec4(1, 1, 0, 0);
            glUniform4fv(toon.U("uTexST"), 1, &st.x);
            GLuint tex = 0;
            if (m)
                if (Texture2D* t = textures.Resolve(*m)) tex = t->Handle();
            glBindTexture(GL_TEXTURE_2D, tex);
            glUniform1i(toon.U("uHasTex"), tex ? 1 : 0);
            // Needs the transparent pass, an existing opaque copy and a positive value on the
            // material. The opaque pass is excluded because the copy is taken after it.
            bool useOpaque = !opaquePass && m && opaque.fbo && m->floats.count("_UseOpaqueTexture") && m->floats.at("_UseOpaqueTexture") > 0;
            glUniform1i(toon.U("uUseOpaque"), useOpaque ? 1 : 0);
            glUniform1i(toon.U("uShadows"), shadowsOn && it.receiveShadows ? 1 : 0);
            glUniformMatrix4fv(toon.U("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
            // The inverse transpose keeps normals perpendicular to the surface under uneven
            // scaling, where the model matrix itself would tilt them.
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
            glUniformMatrix3fv(toon.U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
            glBindVertexArray(it.gpu->vao);
            auto sm = it.gpu->subMeshes[size_t(it.subMesh)];
            glDrawElements(GL_TRIANGLES, sm.second, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(sm.first) * sizeof(Mesh::Index)));
            ++stats.drawCalls;
            // Shadow draws add to drawCalls but not to triangles, so the two counts do not cover
            // the same work.
            stats.triangles += sm.second / 3;
        }
    }

    // Sorts this camera's visible sub-meshes into the opaque and transparent lists. A material
    // whose colour alpha is below 0.999 makes a sub-mesh transparent, so one object can appear in
    // both lists; a missing material counts as opaque. Alpha in the texture plays no part.
    void CollectItems(Camera& cam) {
        opaqueItems.clear();
        transparentItems.clear();
        Vec3 camPos = cam.GetTransform()->Position();
        for (MeshRenderer* r : renderers) {
            GameObject* go = r->GetGameObject();
            // A layer is a bit number: layer 3 is seen when the mask contains 8. Layers must be 0
            // to 31 for the shift to be defined.
            if (!go->ActiveInHierarchy() || !(cam.cullingMask & (1u << go->Layer()))) continue;
            MeshFilter* f = go->GetComponent<MeshFilter>();
            GpuMesh* g = f ? Upload(f) : nullptr;
            if (!g) continue;
            Mat4 model = r->GetTransform()->LocalToWorldMatrix();
            float d = glm::distance(camPos, Vec3(model[3]));
            for (int s = 0; s < int(g->subMeshes.size()); ++s) {
                if (!g->subMeshes[size_t(s)].second) continue;
                Material* m = r->MaterialFor(s);
                DrawItem item{g, s, m, model, r->receiveShadows, d};
                (m && m->GetColor().a < 0.999f ? transparentItems : opaqueItems).push_back(item);
            }
        }
        // Blending needs the farthest first. The distance is to the object's origin, so large or
        // interlocking objects can still blend in the wrong order. Opaque items stay unsorted, as
        // the depth test settles them.
        std::sort(transparentItems.begin(), transparentItems.end(), [](const DrawItem& a, const DrawItem& b) { return a.sortDistance > b.sortDistance; });
    }

    // Appends one vertex, not a whole line: callers push two for a line and three for a triangle.
    void PushLine(const Vec3& p, const Vec4& c) { lineData.insert(lineData.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a}); }

    // Uploads lineData and draws it as the given primitive, then empties it. The attribute layout
    // was stored in lineVao by Init and refers to lineVbo, so new contents need no new setup.
    void DrawColored(GLenum mode, const Mat4& viewProj, RenderStats& stats) {
        if (lineData.empty()) return;
        glUseProgram(color.id);
        glUniformMatrix4fv(color.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lineData.size() * sizeof(float)), lineData.data(), GL_STREAM_DRAW);
        glDrawArrays(mode, 0, GLsizei(lineData.size() / 7));
        ++stats.drawCalls;
        lineData.clear();
    }

    // Builds a ribbon that faces the camera for each visible trail and draws them all in one
    // batch. Point 0 is the tail and the last point the head; n points give 6 * (n - 1) vertices.
    void DrawTrails(Camera& cam, const Mat4& viewProj, RenderStats& stats) {
        Vec3 camPos = cam.GetTransform()->Position();
        for (TrailRenderer* t : trails) {
            if (!t->GetGameObject()->ActiveInHierarchy() || !(cam.cullingMask & (1u << t->GetGameObject()->Layer()))) continue;
            const auto& pts = t->Points();
            // One point has no direction, and the division by size - 1 below would be by zero.
            if (pts.size() < 2) continue;
            Vec4 c = t->material ? t->material->GetColor() : Vec4(1);
            Vec3 prevL, prevR;
            Vec4 prevC;
            for (size_t i = 0; i < pts.size(); ++i) {
                float k = float(i) / float(pts.size() - 1);  // 0 tail .. 1 head
                float w = glm::mix(t->endWidth, t->startWidth, k) * 0.5f;
                // Direction from the previous point to the next, which smooths bends; the two ends
                // use their single neighbour, as the indices are clamped.
                Vec3 along = pts[std::min(i + 1, pts.size() - 1)].position - pts[i ? i - 1 : 0].position;
                Vec3 side = glm::cross(along, camPos - pts[i].position);
                float len = glm::length(side);
                // The cross product vanishes when neighbouring points coincide or the trail runs
                // straight at the eye; world up then stands in, avoiding a division by zero.
                side = len > 1e-6f ? side / len : Vec3(0, 1, 0);
                Vec3 l = pts[i].position - side * w, r = pts[i].position + side * w;
                // Alpha rises from 0 at the tail to the full value at the head: with five points,
                // the second has a quarter of it.
                Vec4 ci{c.r, c.g, c.b, c.a * k};
                // A segment needs the edge of the previous point, so the first point just stores
                // its own.
                if (i) {
                    PushLine(prevL, prevC); PushLine(prevR, prevC); PushLine(r, ci);
                    PushLine(prevL, prevC); PushLine(r, ci); PushLine(l, ci);
                }
                prevL = l; prevR = r; prevC = ci;
            }
        }
        if (lineData.empty()) return;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The ribbon's winding depends on the view, so culling could remove it. RenderCamera
        // enables culling again for the next camera.
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        DrawColored(GL_TRIANGLES, viewProj, stats);
        glDepthMask(GL_TRUE);
    }

    // Reads the lines without removing them, so all cameras drawing the main image show them;
    // RenderScene clears them after the last one. Depth testing is off here, so they are drawn
    // over the geometry.
    void DrawDebugLines(const Mat4& viewProj, RenderStats& stats) {
        for (const auto& l : DebugDraw::Lines()) {
            PushLine(l.a, l.color);
            PushLine(l.b, l.color);
        }
        glDisable(GL_DEPTH_TEST);
        DrawColored(GL_LINES, viewProj, stats);
        glEnable(GL_DEPTH_TEST);
    }

    /// Everything one camera draws into the bound framebuffer of w x h.
    void RenderCamera(Camera& cam, GLuint fbo, int w, int h, bool mainImage, RenderStats& stats) {
        // Both sides must be at least 1 here; a zero height would spoil the projection.
        float aspect = float(w) / float(h);
        // Comes first because it binds its own framebuffer and viewport, which the lines below
        // replace.
        RenderShadows(cam, aspect, stats);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        Vec4 bg = cam.backgroundColor;
        // Skybox clears the colour as well, so the background is defined before the sky pass.
        // Depth and Nothing keep the image already in the target, which lets one camera draw over
        // another.
        switch (cam.clearFlags) {
        case Camera::ClearFlags::Skybox:
        case Camera::ClearFlags::SolidColor:
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case Camera::ClearFlags::Nothing: break;
        }
        Mat4 view = cam.WorldToCameraMatrix(), proj = cam.ProjectionMatrix(aspect);
        CollectItems(cam);
        // Front faces wind clockwise on screen once the view flips z (see Mesh.h).
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        SetupToon(cam, view, proj, w, h);
        DrawItems(opaqueItems, true, stats);
        if (cam.clearFlags == Camera::ClearFlags::Skybox) DrawSky(cam, view, proj);
        glFrontFace(GL_CW);
        if (mainImage && RenderQuality::OpaqueTexture() && !transparentItems.empty()) {
            // Copy what is drawn so far for refracting materials.
            if (opaque.Ensure(w, h, 1, false)) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, opaque.fbo);
                // If the source is multisampled this copy also resolves it, which ES allows just
                // for equal rectangles and formats; hence the same w x h and RGBA8 on both sides.
                glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            }
        } else if (!RenderQuality::OpaqueTexture() && opaque.fbo) {
            // Setting turned off: the copy's memory is given back, and the zeroed fbo makes
            // DrawItems stop using it.
            opaque.Release();
        }
        if (!transparentItems.empty()) {
            // The sky pass may have made its own program current, and glUniform calls act on the
            // current program.
            SetupToon(cam, view, proj, w, h);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, opaque.color);
            // DrawItems binds each item's texture to the active unit, so unit 0 must be selected
            // again or it would replace the opaque copy.
            glActiveTexture(GL_TEXTURE0);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent items are still hidden by opaque ones but do not write depth, so they
            // cannot hide what is blended after them.
            glDepthMask(GL_FALSE);
            DrawItems(transparentItems, false, stats);
            glDepthMask(GL_TRUE);
        }
        Mat4 viewProj = proj * view;
        DrawTrails(cam, viewProj, stats);
        if (mainImage) DrawDebugLines(viewProj, stats);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        ++stats.cameras;
    }
};

// GL names start at 0 here; Init creates the objects once a context is current.
Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Does nothing when Shutdown has already run, because the context is then no longer marked alive.
Renderer::~Renderer() { Shutdown(); }

// Builds the four programs and the line layout; a GL context must be current. On a failed program
// it returns before marking the context alive, so a later Shutdown makes no GL calls.
bool Renderer::Init(const std::string& versionLine) {
    version_ = versionLine;
    Impl& I = *impl_;
    if (!BuildProgram(I.toon, version_, kToonVs, kToonFs, "Toon") || !BuildProgram(I.depth, version_, kDepthVs, kDepthFs, "ShadowDepth") ||
        !BuildProgram(I.sky, version_, kSkyVs, kSkyFs, "Sky") || !BuildProgram(I.color, version_, kColorVs, kColorFs, "Color"))
        return false;
    glGenVertexArrays(1, &I.emptyVao);
    glGenVertexArrays(1, &I.lineVao);
    glGenBuffers(1, &I.lineVbo);
    glBindVertexArray(I.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.lineVbo);
    glEnableVertexAttribArray(0);
    // A vertex is seven floats, 28 bytes, with the colour starting at byte 12. The pointer calls
    // capture the buffer bound at that moment, so lineVbo has to be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    GlContext::SetAlive(true);
    Log::InfoF("Renderer: {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Frees the renderer's GL objects and returns to the unstarted state; a repeated call stops at the
// Alive test. The context must still be current.
void Renderer::Shutdown() {
    if (!impl_ || !GlContext::Alive()) return;
    Impl& I = *impl_;
    // GpuMesh has no destructor that frees GL objects, so clearing the map alone would lose their
    // names.
    for (auto& [id, g] : I.meshes) g.Release();
    I.meshes.clear();
    I.scene.Release();
    I.resolve.Release();
    I.opaque.Release();
    I.present.Release();
    if (I.shadowTex) glDeleteTextures(1, &I.shadowTex);
    if (I.shadowFbo) glDeleteFramebuffers(1, &I.shadowFbo);
    for (Program* p : {&I.toon, &I.depth, &I.sky, &I.color})
        if (p->id) glDeleteProgram(p->id);
    glDeleteVertexArrays(1, &I.emptyVao);
    glDeleteVertexArrays(1, &I.lineVao);
    glDeleteBuffers(1, &I.lineVbo);
    *impl_ = Impl{};
    // Comes after the reset above, so whatever that destroys still sees a live context. A
    // RenderTexture freed later just forgets its names.
    GlContext::SetAlive(false);
}

// Draws one frame into the present target and leaves that bound; PresentToScreen then copies it to
// the window. It returns without drawing when the screen is empty or a target cannot be made.
void Renderer::RenderScene(Scene& scene, int screenW, int screenH) {
    Impl& I = *impl_;
    stats_ = {};
    ++I.frame;
    if (screenW <= 0 || screenH <= 0) return;
    I.Gather(scene);
    // A render scale above 1 on a large window can ask for more than the GPU takes.
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
    int sw = 1, sh = 1;
    RenderQuality::ScaledSize(screenW, screenH, int(maxSide), sw, sh);
    int msaa = RenderQuality::MsaaSamples();
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request the GPU cannot meet falls to 4 or else to 1: 8 with a limit of 4 becomes 4, and 4
    // with a limit of 2 becomes 1.
    if (msaa > maxSamples) msaa = maxSamples >= 4 ? 4 : 1;
    if (!I.present.Ensure(screenW, screenH, 1, false) || !I.scene.Ensure(sw, sh, msaa, true)) return;

    // Cameras with their own target render off-screen first so the main image can show them.
    I.inScene = true;
    // inScene is set around this loop because RenderCameraToTexture would otherwise gather again,
    // changing the camera list while it is being walked.
    for (Camera* cam : I.cameras)
        if (cam->TargetTexture() && cam->GetGameObject()->ActiveInHierarchy()) RenderCameraToTexture(scene, *cam);
    I.inScene = false;

    glBindFramebuffer(GL_FRAMEBUFFER, I.scene.fbo);
    glViewport(0, 0, sw, sh);
    // Cleared once before the main cameras, so a first camera that clears only depth or nothing
    // starts from black and not from the previous frame.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : I.cameras)
        if (!cam->TargetTexture() && cam->GetGameObject()->ActiveInHierarchy()) I.RenderCamera(*cam, I.scene.fbo, sw, sh, true, stats_);
    DebugDraw::Clear();

    // Resolve the samples at the render size, then scale to the screen (ES 3.0 cannot do both at once).
    GLuint src = I.scene.fbo;
    if (msaa > 1 && I.resolve.Ensure(sw, sh, 1, false)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.resolve.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        src = I.resolve.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.present.fbo);
    // Equal sizes copy texel for texel; linear filtering is used when the image is really scaled.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, (sw == screenW && sh == screenH) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, I.present.fbo);
    // Housekeeping waits until drawing is over, since the draw items point into the mesh cache
    // that is pruned here.
    if (I.frame % 60 == 0) {
        I.DropStaleMeshes();
        I.textures.DropDeadOwners();
    }
}

// Draws one camera into its own texture, or does nothing when it has none or the texture cannot be
// created. Such images get no opaque copy and no debug lines. The texture's framebuffer stays
// bound, so a caller that goes on drawing elsewhere must bind its target again. Between frames the
// counts add to the last frame's statistics.
void Renderer::RenderCameraToTexture(Scene& scene, Camera& camera) {
    Impl& I = *impl_;
    // Called from game code between frames (a preview), the last frame's lists may hold objects
    // made or destroyed since: gather anew.
    if (!I.inScene) I.Gather(scene);
    RenderTexture* rt = camera.TargetTexture().get();
    if (!rt || !rt->EnsureCreated()) return;
    I.RenderCamera(camera, rt->Framebuffer(), rt->Width(), rt->Height(), false, stats_);
}

// Directs further drawing onto the finished frame at screen resolution, unaffected by the render
// scale.
void Renderer::BindPresentTarget() {
    Impl& I = *impl_;
    glBindFramebuffer(GL_FRAMEBUFFER, I.present.fbo);
    glViewport(0, 0, I.present.w, I.present.h);
}

// Copies the present target to the window one to one, without scaling, and leaves the window's
// framebuffer bound. Before a first successful RenderScene there is nothing to copy and it
// returns.
void Renderer::PresentToScreen() {
    Impl& I = *impl_;
    if (!I.present.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.present.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, I.present.w, I.present.h, 0, 0, I.present.w, I.present.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the finished frame as RGBA bytes with the top row first; false, with the outputs
// untouched, when no frame target exists yet.
bool Renderer::ReadPresentPixels(std::vector<std::uint8_t>& out, int& outW, int& outH) {
    Impl& I = *impl_;
    if (!I.present.fbo) return false;
    outW = I.present.w;
    outH = I.present.h;
    std::vector<std::uint8_t> raw(size_t(outW) * size_t(outH) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.present.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, outW, outH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.resize(raw.size());
    size_t row = size_t(outW) * 4;
    // GL delivers the bottom row first, so the rows are reversed: with three rows, output row 0 is
    // taken from raw row 2.
    for (int y = 0; y < outH; ++y) std::copy_n(&raw[size_t(outH - 1 - y) * row], row, &out[size_t(y) * row]);
    // The alpha left by drawing is not coverage of the final picture, so every fourth byte is made
    // opaque.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return true;
}

// Compares the size last built with the wanted one, so a SetSize takes effect here. A rebuild
// discards the old image and leaves the new framebuffer bound.
bool RenderTexture::EnsureCreated() {
    if (fbo_ && builtW_ == width_ && builtH_ == height_) return true;
    Release();
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    colorTex_ = NewColorTexture(width_, height_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    // Any positive depthBits gives the same 24-bit depth with stencil; the number itself is not
    // used further.
    if (depthBits_ > 0) {
        glGenRenderbuffers(1, &depthRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::ErrorF("RenderTexture: a {}x{} target is not complete", width_, height_);
        Release();
        return false;
    }
    // Noted just on success. After a failure the sizes and names stay 0, so the next call tries
    // again.
    builtW_ = width_;
    builtH_ = height_;
    return true;
}

// Deletes the GL objects if the context is alive and forgets the names in either case. After the
// context is gone the old numbers mean nothing and must not be passed to GL.
void RenderTexture::Release() {
    if (GlContext::Alive()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colorTex_) glDeleteTextures(1, &colorTex_);
        if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    }
    fbo_ = colorTex_ = depthRb_ = 0;
    builtW_ = builtH_ = 0;
}

// Can run after the renderer's Shutdown, for example for a texture still held by game code at
// exit; Release handles that case.
RenderTexture::~RenderTexture() { Release(); }

}  // namespace engine
