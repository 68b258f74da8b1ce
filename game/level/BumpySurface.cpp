/*
 * Generates a field of pyramids and hands it to the object's mesh collider. Awake calls BuildMesh,
 * which collects grid corners and peaks in a MeshBuffer, and CreateMesh turns that buffer into an
 * engine mesh with normals. Triangles refer to vertices by index, so the corners have to be added
 * before the peaks.
 */
#include "game/level/BumpySurface.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/MeshCollider.h"

namespace game {

using engine::Vec3;

int BumpySurface::MeshBuffer::AddVertex(const Vec3& position) {
    vertices.push_back(position);
    return vertexCount++;
}

Vec3 BumpySurface::MeshBuffer::GetVertexPos(int index) const { return vertices[static_cast<size_t>(index)]; }

void BumpySurface::MeshBuffer::SetTriangle(int i0, int i1, int i2) {
    for (int i : {i0, i1, i2}) indices.push_back(static_cast<engine::Mesh::Index>(i));
    indexCount += 3;
}

std::shared_ptr<engine::Mesh> BumpySurface::MeshBuffer::CreateMesh() const {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetName("BumpySurface");
    mesh->SetPositions(vertices);
    // Area-weighted face normals summed at each vertex.
    std::vector<Vec3> normals(vertices.size(), Vec3{0, 0, 0});
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = vertices[indices[i]];
        const Vec3& b = vertices[indices[i + 1]];
        const Vec3& c = vertices[indices[i + 2]];
        // Left unnormalised on purpose of the sum: its length is twice the triangle's area, which
        // gives larger faces more weight.
        const Vec3 n = glm::cross(b - a, c - a);
        for (size_t k = 0; k < 3; ++k) normals[indices[i + k]] += n;
    }
    for (Vec3& n : normals) n = engine::math::Normalized(n);
    mesh->SetNormals(std::move(normals));
    mesh->SetIndices(0, indices);
    mesh->RecalculateBounds();
    return mesh;
}

void BumpySurface::Reflect(engine::FieldList& f) {
    f("circle", circle);
    f("size", size);
    f("division", division);
    f("height", height);
}

void BumpySurface::Awake() {
    // The early return also keeps an empty mesh from replacing a shape the collider already has.
    if (division < 1) {
        engine::Log::Warning("BumpySurface on \"" + GetGameObject()->Name() + "\": division " + std::to_string(division) +
                             "; no bumps, the collider is left as it is");
        return;
    }
    std::shared_ptr<engine::Mesh> mesh = BuildMesh(circle, size, division, height).CreateMesh();
    if (auto* collider = GetGameObject()->GetComponent<engine::MeshCollider>()) {
        collider->SetSharedMesh(mesh);
        return;
    }
    // Given its mesh before it joins the world, so that it never enters without a shape.
    auto collider = std::make_unique<engine::MeshCollider>();
    collider->SetSharedMesh(mesh);
    GetGameObject()->Attach(std::move(collider));
}

BumpySurface::MeshBuffer BumpySurface::BuildMesh(bool circle, float size, std::int32_t division, float height) {
    MeshBuffer buffer;
    if (division < 1) return buffer;
    const int n = division;
    const float half = size / 2;
    const float a = size / static_cast<float>(n);
    const float r2 = half * half;
    buffer.vertices.reserve(static_cast<size_t>((n + 1) * (n + 1) + n * n));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) buffer.AddVertex({a * j - half, 0, a * i - half});
    // Peaks follow the (n + 1) * (n + 1) corners in the same row order, each in the middle of its
    // cell. With size 10 and division 10, corners run from -5 to 5 and peaks from -4.5 to 4.5.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) buffer.AddVertex({a * j + a / 2 - half, height, a * i + a / 2 - half});

    auto inside = [&](int index) {
        const Vec3 p = buffer.GetVertexPos(index);
        // Strictly less, so a vertex exactly on the rim counts as outside.
        return p.x * p.x + p.z * p.z < r2;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int c00 = i * (n + 1) + j, c01 = c00 + 1, c10 = c00 + n + 1, c11 = c10 + 1;
            // For n = 2 the corners are 0 to 8 and the peaks 9 to 12; cell i = 1, j = 0 has
            // corners 3, 4, 6, 7 and peak 11.
            const int p = (n + 1) * (n + 1) + i * n + j;
            if (circle && !inside(p)) continue;
            // Four sides around the peak, wound so that cross(b - a, c - a) points upwards for a
            // positive size.
            const int tris[4][3] = {{c00, p, c01}, {c01, p, c11}, {c11, p, c10}, {c10, p, c00}};
            for (const auto& t : tris) {
                // Both base corners have to lie inside the disc, so the rim is cut in whole
                // triangles and stays within the circle.
                if (circle && (!inside(t[0]) || !inside(t[2]))) continue;
                buffer.SetTriangle(t[0], t[1], t[2]);
            }
        }
    }
    return buffer;
}

}  // namespace game
