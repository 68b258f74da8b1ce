// Reflection and the GL-free parts of the render components.
#include "engine/core/GameObject.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TrailRenderer.h"
#include "engine/physics/DebugShape.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Only the recipe for a primitive is listed, not mesh_; Awake builds geometry from it.
void MeshFilter::Reflect(FieldList& f) {
    f("primitive", primitive);
    f("size", size);
    f("radius", radius);
    f("height", height);
    f("roundingHeight", roundingHeight);
    f("segments", segments);
    f("rings", rings);
}

// A mesh that is already set wins over the primitive, so a shared or cut mesh is not replaced by a
// rebuilt one.
void MeshFilter::Awake() {
    if (!mesh_ && !primitive.empty()) BuildPrimitive();
}

void MeshFilter::OnCloned(const Component& original) {
    // Clones share the original's mesh until someone gives them their own (a cut).
    mesh_ = static_cast<const MeshFilter&>(original).mesh_;
    ++version_;
}

// Names match exactly, including case. Plane takes its extent from size.x and size.z and ignores
// size.y. An unknown name logs a warning and leaves mesh_ as it was.
void MeshFilter::BuildPrimitive() {
    Mesh m;
    if (primitive == "Box") m = MeshPrimitives::Box(size);
    else if (primitive == "Sphere") m = MeshPrimitives::Sphere(radius, segments, rings);
    else if (primitive == "Capsule") m = MeshPrimitives::Capsule(radius, height, roundingHeight, segments, rings);
    else if (primitive == "Plane") m = MeshPrimitives::Plane(size.x, size.z, segments);
    else {
        Log::WarningF("MeshFilter: unknown primitive \"{}\" on {}", primitive, GetGameObject() ? GetGameObject()->Name() : "");
        return;
    }
    m.SetName(primitive);
    SetSharedMesh(std::make_shared<Mesh>(std::move(m)));
}

void MeshRenderer::Reflect(FieldList& f) {
    f("materials", materials);
    f("castShadows", castShadows);
    f("receiveShadows", receiveShadows);
}

// Clamps the index into the list, so extra submeshes reuse the last material: with two materials,
// submesh 5 gets index 1 and -1 gets index 0. Null comes back for an empty list or an empty entry.
// The list keeps ownership.
Material* MeshRenderer::MaterialFor(int subMesh) const {
    if (materials.empty()) return nullptr;
    size_t i = subMesh < 0 ? 0 : size_t(subMesh);
    if (i >= materials.size()) i = materials.size() - 1;
    return materials[i].get();
}

// The target texture is not among the fields; OnCloned carries it over.
void Camera::Reflect(FieldList& f) {
    f("fieldOfView", fieldOfView);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("orthographic", orthographic);
    f("orthographicSize", orthographicSize);
    f("depth", depth);
    f("clearFlags", clearFlags);
    f("backgroundColor", backgroundColor);
    f("cullingMask", cullingMask);
    f("skyMaterial", skyMaterial);
}

// The clone shares the same texture object, not a copy of it.
void Camera::OnCloned(const Component& original) { target_ = static_cast<const Camera&>(original).target_; }

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Written as a negation so that NaN, as from a 0 / 0 target size, also falls back to 1.
    if (!(aspect > 0)) aspect = 1;
    float n = nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    // Keeps the far plane beyond the near one, since equal planes would divide by zero. Near 0.3
    // with far 0.1 gives far 0.301.
    float fa = farClipPlane > n + 1e-3f ? farClipPlane : n + 1e-3f;
    if (orthographic) {
        // The size is half the view height: 5 at aspect 1.5 shows 15 by 10 metres.
        float h = orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, n, fa);
    }
    // The tangent of half the angle is 0 at 0 degrees and runs off to infinity at 180, so both
    // ends are kept out.
    float fov = glm::clamp(fieldOfView, 0.1f, 179.0f);
    return glm::perspective(glm::radians(fov), aspect, n, fa);
}

Mat4 Camera::WorldToCameraMatrix() const {
    // Our world is left-handed (+z forward); GL's view space looks down -z, so flip z.
    const Transform* t = GetTransform();
    // Built from position and rotation only, so a scale on the object does not distort the view.
    Mat4 camToWorld = glm::translate(Mat4(1), t->Position()) * glm::mat4_cast(t->Rotation());
    // The flip comes after the inverse: for an unrotated camera at the origin, a point at z = 5
    // lands at view z = -5, in front of the camera for GL.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

// A point behind the camera still gets x and y, but a negative z; callers must check z before
// using the pixels.
Vec3 Camera::WorldToScreenPoint(const Vec3& world, float w, float h) const {
    Vec4 view = WorldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = ProjectionMatrix(w / h) * view;
    // In perspective, w is near zero for a point in the camera's own plane, where the divide would
    // blow up.
    if (std::fabs(clip.w) < 1e-8f) return {0, 0, -view.z};
    Vec3 ndc = Vec3(clip) / clip.w;
    // Maps -1..1 to pixels: NDC (0, 0) on a 1080x1920 target is (540, 960). Negating view z undoes
    // the flip, so distance ahead is positive.
    return {(ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h, -view.z};
}

// Unprojects the pixel at the near and far planes and joins the two points. This serves both
// projections, but the origin lies on the near plane, not at the camera's position. The target's
// width and height must not be zero.
void Camera::ScreenPointToRay(const Vec2& screen, float w, float h, Vec3& outOrigin, Vec3& outDirection) const {
    Mat4 inv = glm::inverse(ProjectionMatrix(w / h) * WorldToCameraMatrix());
    Vec2 ndc{screen.x / w * 2 - 1, screen.y / h * 2 - 1};
    Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    outOrigin = pa;
    outDirection = glm::normalize(pb - pa);
}

void Light::Reflect(FieldList& f) {
    f("color", color);
    f("intensity", intensity);
    f("shadows", shadows);
    f("shadowStrength", shadowStrength);
}

void TrailRenderer::Reflect(FieldList& f) {
    f("time", time);
    f("startWidth", startWidth);
    f("endWidth", endWidth);
    f("minVertexDistance", minVertexDistance);
    f("emitting", emitting);
    f("material", material);
}

void TrailRenderer::LateUpdate() { Step(GetTransform()->Position(), float(Time::TimeSinceStart())); }

void TrailRenderer::Step(const Vec3& head, float now) {
    size_t dead = 0;
    while (dead < points_.size() && now - points_[dead].born > time) ++dead;
    if (dead) points_.erase(points_.begin(), points_.begin() + long(dead));
    // Comes after the ageing, so a trail that stops emitting still fades out.
    if (!emitting) return;
    // Measured from the last stored point, not the last frame, so slow movement adds up: with a
    // minimum of 0.1 and steps of 0.04, a point is stored on the third step.
    if (points_.empty() || glm::distance(points_.back().position, head) >= minVertexDistance)
        points_.push_back({head, now});
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), depthBits_(depthBits) {}

// Only records the size, with each side raised to at least 1: 0x256 becomes 1x256.
void RenderTexture::SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

void DebugDraw::DrawLine(const Vec3& a, const Vec3& b, const Vec4& color) {
    if (enabled_) lines_.push_back({a, b, color});
}

void DebugDraw::WireBox(const Vec3& c, const Quat& r, const Vec3& size, const Vec4& color) {
    if (!enabled_) return;
    Vec3 h = size * 0.5f;
    Vec3 p[8];
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 (binary 101) is +x, -y,
    // +z.
    for (int i = 0; i < 8; ++i)
        p[i] = c + r * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Each edge joins two corners whose numbers differ in one bit: four along x, four along y,
    // then four along z.
    const int e[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (auto& k : e) DrawLine(p[k[0]], p[k[1]], color);
}

// Draws an arc as 24 segments, 15 degrees each for a full turn. u and v must be perpendicular unit
// vectors; the angle runs from u towards v.
static void Circle(const Vec3& c, const Vec3& u, const Vec3& v, float r, const Vec4& color, float from = 0, float to = 6.2831853f) {
    const int n = 24;
    Vec3 prev = c + (u * std::cos(from) + v * std::sin(from)) * r;
    for (int i = 1; i <= n; ++i) {
        float a = from + (to - from) * float(i) / n;
        Vec3 p = c + (u * std::cos(a) + v * std::sin(a)) * r;
        DebugDraw::DrawLine(prev, p, color);
        prev = p;
    }
}

void DebugDraw::WireSphere(const Vec3& c, float radius, const Vec4& color) {
    if (!enabled_) return;
    Circle(c, {1, 0, 0}, {0, 1, 0}, radius, color);
    Circle(c, {0, 1, 0}, {0, 0, 1}, radius, color);
    Circle(c, {0, 0, 1}, {1, 0, 0}, radius, color);
}

void DebugDraw::WireCapsule(const Vec3& c, const Quat& r, float radius, float height, const Vec4& color) {
    if (!enabled_) return;
    // Distance from the centre to each cap's centre. Height 2 and radius 0.5 give 0.5; a height
    // below twice the radius gives 0, which draws a sphere.
    float half = std::max(height * 0.5f - radius, 0.0f);
    Vec3 x = r * Vec3(1, 0, 0), y = r * Vec3(0, 1, 0), z = r * Vec3(0, 0, 1);
    Vec3 top = c + y * half, bottom = c - y * half;
    Circle(top, x, z, radius, color);
    Circle(bottom, x, z, radius, color);
    // Half turns starting at a side axis and passing through y bulge upwards; the bottom pair uses
    // -y to bulge down.
    Circle(top, x, y, radius, color, 0, 3.1415927f);
    Circle(top, z, y, radius, color, 0, 3.1415927f);
    Circle(bottom, x, -y, radius, color, 0, 3.1415927f);
    Circle(bottom, z, -y, radius, color, 0, 3.1415927f);
    for (const Vec3& s : {x, -x, z, -z}) DrawLine(top + s * radius, bottom + s * radius, color);
}

void DebugDraw::WireShape(const DebugShape& s, const Vec4& color) {
    if (!enabled_) return;
    switch (s.type) {
        case DebugShape::Type::Box: WireBox(s.position, s.rotation, s.halfExtents * 2.0f, color); break;
        case DebugShape::Type::Sphere: WireSphere(s.position, s.radius, color); break;
        case DebugShape::Type::Capsule:
            // WireCapsule takes the total height, so both caps are added to the cylinder part.
            WireCapsule(s.position, s.rotation, s.radius, s.cylinderHeight + 2 * s.radius, color);
            break;
        case DebugShape::Type::ConvexHull: {
            // The hull's faces are not listed; a small cross per point shows its outline well enough.
            const float k = 0.04f;
            for (const Vec3& v : s.vertices) {
                Vec3 p = s.position + s.rotation * v;
                DrawLine(p - Vec3(k, 0, 0), p + Vec3(k, 0, 0), color);
                DrawLine(p - Vec3(0, k, 0), p + Vec3(0, k, 0), color);
                DrawLine(p - Vec3(0, 0, k), p + Vec3(0, 0, k), color);
            }
            break;
        }
        case DebugShape::Type::TriangleMesh: {
            const int n = int(s.vertices.size());
            // Comparing i + 2 keeps an incomplete last triple from being read and stays correct
            // for an empty list.
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                int c[3] = {s.indices[i], s.indices[i + 1], s.indices[i + 2]};
                // One index out of range drops the whole triangle.
                if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= n || c[1] >= n || c[2] >= n) continue;
                for (int e = 0; e < 3; ++e)
                    DrawLine(s.position + s.rotation * s.vertices[size_t(c[e])],
                             s.position + s.rotation * s.vertices[size_t(c[(e + 1) % 3])], color);
            }
            break;
        }
    }
}

// The order of tests is the priority: a static trigger is yellow, not grey-blue.
Vec4 DebugDraw::ShapeColor(const DebugShape& s) {
    if (s.isTrigger) return {1.0f, 0.85f, 0.2f, 1};
    if (s.isStatic) return {0.55f, 0.65f, 0.85f, 1};
    if (s.isSleeping) return {0.2f, 0.55f, 0.3f, 1};
    return {0.2f, 1.0f, 0.3f, 1};
}

// Registration is an explicit call, so it must run before these types are looked up in the
// registry.
void RegisterRenderTypes() {
    ComponentRegistry::Register<MeshFilter>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Light>();
    ComponentRegistry::Register<TrailRenderer>();
    // Lets Resources::LoadAny and the asset checks load a material by its "$type".
    Resources::RegisterAssetType<Material>("Material");
}

}  // namespace engine
