#include "engine/core/MeshPrimitives.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Accumulates vertices and triangles. Triangles are turned to face the side their vertex normals
// point to, so each generator only has to get the normals right.
struct Builder {
    std::vector<Vec3> positions;
    std::vector<Vec2> uv;
    std::vector<Vec3> normals;
    std::vector<Vec4> tangents;
    std::vector<Mesh::Index> indices;

    // t: direction of increasing u, b: direction of increasing v at the vertex.
    Mesh::Index Add(const Vec3& p, const Vec2& texture, const Vec3& n, const Vec3& t, const Vec3& b) {
        float w = glm::dot(glm::cross(n, t), b) < 0 ? -1.0f : 1.0f;
        positions.push_back(p);
        uv.push_back(texture);
        normals.push_back(n);
        tangents.push_back(Vec4(t, w));
        return static_cast<Mesh::Index>(positions.size() - 1);
    }

    void Triangle(Mesh::Index a, Mesh::Index b, Mesh::Index c, bool skipDegenerate) {
        Vec3 e1 = positions[b] - positions[a];
        Vec3 e2 = positions[c] - positions[a];
        Vec3 cr = glm::cross(e1, e2);
        if (skipDegenerate && glm::length(cr) <= 1e-6f * glm::length(e1) * glm::length(e2)) return;
        if (glm::dot(cr, normals[a] + normals[b] + normals[c]) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }

    Mesh Build(const char* name) {
        Mesh mesh;
        mesh.SetName(name);
        mesh.SetPositions(std::move(positions));
        mesh.SetUv(std::move(uv));
        mesh.SetNormals(std::move(normals));
        mesh.SetTangents(std::move(tangents));
        mesh.SetIndices(0, std::move(indices));
        mesh.RecalculateBounds();
        return mesh;
    }
};

int AtLeast(const char* what, int value, int minimum) {
    if (value >= minimum) return value;
    Log::WarningF("MeshPrimitives: {} {} is below {}; using {}", what, value, minimum, minimum);
    return minimum;
}

float NonNegative(const char* what, float value) {
    if (value >= 0) return value;
    Log::WarningF("MeshPrimitives: {} {} is negative; using {}", what, value, -value);
    return -value;
}

// Any unit vector perpendicular to n, for tangents that would otherwise vanish.
Vec3 Perpendicular(const Vec3& n) {
    Vec3 a = std::fabs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(a, n));
}

// Gives every triangle its own three vertices with the face normal; tangents are kept in the
// face plane so the basis stays orthogonal.
void MakeFlat(Builder& b) {
    Builder flat;
    flat.positions.reserve(b.indices.size());
    for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
        Mesh::Index c[3] = {b.indices[i], b.indices[i + 1], b.indices[i + 2]};
        Vec3 n = glm::cross(b.positions[c[1]] - b.positions[c[0]], b.positions[c[2]] - b.positions[c[0]]);
        float len = glm::length(n);
        n = len > 0 ? n / len : b.normals[c[0]];
        for (Mesh::Index k : c) {
            Vec3 t = Vec3(b.tangents[k]);
            t -= n * glm::dot(n, t);
            t = glm::length(t) > 1e-6f ? glm::normalize(t) : Perpendicular(n);
            flat.positions.push_back(b.positions[k]);
            flat.uv.push_back(b.uv[k]);
            flat.normals.push_back(n);
            flat.tangents.push_back(Vec4(t, b.tangents[k].w));
            flat.indices.push_back(static_cast<Mesh::Index>(flat.positions.size() - 1));
        }
    }
    b = std::move(flat);
}

}  // namespace

Mesh MeshPrimitives::Box(const Vec3& size) {
    struct Face { Vec3 n, t, b; };
    // t and b are laid so that the texture reads unmirrored from outside in the left-handed world.
    static const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    const Vec3 half = glm::abs(size) * 0.5f;
    Builder b;
    for (const Face& f : faces) {
        Vec3 c = f.n * half;
        Vec3 t = f.t * half;
        Vec3 v = f.b * half;
        Mesh::Index i0 = b.Add(c - t - v, {0, 0}, f.n, f.t, f.b);
        Mesh::Index i1 = b.Add(c + t - v, {1, 0}, f.n, f.t, f.b);
        Mesh::Index i2 = b.Add(c + t + v, {1, 1}, f.n, f.t, f.b);
        Mesh::Index i3 = b.Add(c - t + v, {0, 1}, f.n, f.t, f.b);
        b.Triangle(i0, i1, i2, false);
        b.Triangle(i0, i2, i3, false);
    }
    return b.Build("Box");
}

Mesh MeshPrimitives::Sphere(float radius, int longitudeSegments, int latitudeSegments) {
    radius = NonNegative("sphere radius", radius);
    const int lon = AtLeast("sphere longitude segments", longitudeSegments, 3);
    const int lat = AtLeast("sphere latitude segments", latitudeSegments, 2);
    Builder b;
    b.positions.reserve(static_cast<size_t>((lon + 1) * (lat + 1)));
    for (int i = 0; i <= lat; ++i) {
        float theta = kPi * static_cast<float>(i) / static_cast<float>(lat);  // 0 at the bottom pole
        float ringY = -std::cos(theta);
        float ringR = std::sin(theta);
        for (int j = 0; j <= lon; ++j) {
            float u = static_cast<float>(j) / static_cast<float>(lon);
            float phi = 2 * kPi * u;
            Vec3 n(ringR * std::cos(phi), ringY, ringR * std::sin(phi));
            Vec3 t(-std::sin(phi), 0, std::cos(phi));
            Vec3 up(-ringY * std::cos(phi), ringR, -ringY * std::sin(phi));
            b.Add(n * radius, {u, static_cast<float>(i) / static_cast<float>(lat)}, n, t, up);
        }
    }
    auto at = [lon](int i, int j) { return static_cast<Mesh::Index>(i * (lon + 1) + j); };
    for (int i = 0; i < lat; ++i) {
        for (int j = 0; j < lon; ++j) {
            if (i > 0) b.Triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1), false);
            if (i < lat - 1) b.Triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j), false);
        }
    }
    return b.Build("Sphere");
}

Mesh MeshPrimitives::Capsule(float radius, float height, float roundingHeight, int horizontalDivisions,
                             int roundingDivisions, Vec2 uRange, Vec2 vRange, Shading shading) {
    radius = NonNegative("capsule radius", radius);
    height = NonNegative("capsule height", height);
    roundingHeight = std::clamp(NonNegative("capsule rounding height", roundingHeight), 0.0f, height * 0.5f);
    const int around = AtLeast("capsule horizontal divisions", horizontalDivisions, 3);
    const int rings = AtLeast("capsule rounding divisions", roundingDivisions, 1);

    // The outline from the bottom centre to the top centre: ring radius, height and the outline
    // normal (radial, vertical). A flat end needs a second rim ring with a sideways normal.
    struct Point { float r, y, nr, ny; bool joined; };
    std::vector<Point> outline;
    const float bodyHalf = height * 0.5f - roundingHeight;
    const bool flatEnds = roundingHeight <= 1e-6f;
    for (int end = 0; end < 2; ++end) {
        const float side = end == 0 ? -1.0f : 1.0f;
        std::vector<Point> cap;
        for (int k = 0; k <= rings; ++k) {
            float f = static_cast<float>(k) / static_cast<float>(rings);  // 0 at the pole, 1 at the rim
            if (flatEnds) {
                cap.push_back({radius * f, side * bodyHalf, 0, side, true});
            } else {
                float a = (1 - f) * kPi * 0.5f;  // latitude of the ring on the rounded end
                Vec2 n(roundingHeight * std::cos(a), radius * std::sin(a));
                float len = glm::length(n);
                n = len > 0 ? n / len : Vec2(0, 1);
                // The pole ring is exactly on the axis so its fan's collapsed triangles are dropped.
                float r = k == 0 ? 0.0f : radius * std::cos(a);
                cap.push_back({r, side * (bodyHalf + roundingHeight * std::sin(a)), n.x, side * n.y, true});
            }
        }
        if (flatEnds) cap.push_back({radius, side * bodyHalf, 1, 0, false});
        if (end == 0) {
            outline.insert(outline.end(), cap.begin(), cap.end());
        } else {
            // Walk the top end from its rim to its pole; the seam between duplicated rim rings
            // moves with it.
            std::reverse(cap.begin(), cap.end());
            for (size_t k = 0; k < cap.size(); ++k) cap[k].joined = true;
            if (flatEnds) cap[1].joined = false;
            outline.insert(outline.end(), cap.begin(), cap.end());
        }
    }
    // v follows the length along the outline so the texture does not stretch on the ends.
    std::vector<float> along(outline.size(), 0.0f);
    for (size_t k = 1; k < outline.size(); ++k) {
        along[k] = along[k - 1] + glm::length(Vec2(outline[k].r - outline[k - 1].r, outline[k].y - outline[k - 1].y));
    }
    const float total = along.back();

    Builder b;
    const int stride = around + 1;
    for (size_t k = 0; k < outline.size(); ++k) {
        const Point& p = outline[k];
        float v = total > 0 ? along[k] / total : 0.0f;
        for (int j = 0; j <= around; ++j) {
            float f = static_cast<float>(j) / static_cast<float>(around);
            float phi = 2 * kPi * f;
            Vec3 radial(std::cos(phi), 0, std::sin(phi));
            Vec3 t(-std::sin(phi), 0, std::cos(phi));
            Vec3 n = radial * p.nr + Vec3(0, p.ny, 0);
            Vec3 up = Vec3(0, p.nr, 0) - radial * p.ny;  // along the outline, towards the top
            b.Add(radial * p.r + Vec3(0, p.y, 0),
                  {uRange.x + f * (uRange.y - uRange.x), vRange.x + v * (vRange.y - vRange.x)}, n, t, up);
        }
    }
    for (size_t k = 1; k < outline.size(); ++k) {
        if (!outline[k].joined) continue;
        auto lo = static_cast<Mesh::Index>((k - 1) * static_cast<size_t>(stride));
        auto hi = static_cast<Mesh::Index>(k * static_cast<size_t>(stride));
        for (int j = 0; j < around; ++j) {
            auto j0 = static_cast<Mesh::Index>(j);
            b.Triangle(lo + j0, lo + j0 + 1, hi + j0 + 1, true);
            b.Triangle(lo + j0, hi + j0 + 1, hi + j0, true);
        }
    }
    if (shading == Shading::Flat) MakeFlat(b);
    return b.Build("Capsule");
}

Mesh MeshPrimitives::Plane(float width, float depth, int segments) {
    const int n = AtLeast("plane segments", segments, 1);
    Builder b;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            float u = static_cast<float>(j) / static_cast<float>(n);
            float v = static_cast<float>(i) / static_cast<float>(n);
            b.Add({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {u, v}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
        }
    }
    auto at = [n](int i, int j) { return static_cast<Mesh::Index>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            b.Triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1), false);
            b.Triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j), false);
        }
    }
    return b.Build("Plane");
}

}  // namespace engine
