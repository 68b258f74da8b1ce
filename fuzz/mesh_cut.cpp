// The plane cutter on meshes and planes read from the bytes: any valid mesh cuts into two valid
// meshes (or is refused with both results empty), and a mesh with a missing attribute or an index
// out of range is refused, never read out of bounds.
#include "engine/core/Mesh.h"
#include "fuzz/FuzzSupport.h"
#include "game/mesh/MeshCutZ.h"

#include <cmath>

using engine::Mesh;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

// Layout: vertex count, sub-mesh count, cap sub-mesh, flags (bit 0: drop the texture channel;
// bit 1: allow indices out of range), the plane (normal, distance), then per vertex its
// position, normal, texture coordinate and tangent, then per sub-mesh a triangle count and its
// indices. Numbers are on a coarse grid so that degenerate shapes come up often.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    fuzz::ByteReader in(data, size);
    const int vertexCount = in.U8();
    const int subMeshCount = 1 + in.U8() % 4;
    const int capSubMesh = in.U8() % 6;
    const std::uint8_t flags = in.U8();
    const engine::Vec3 planeNormal(in.GridFloat(), in.GridFloat(), in.GridFloat());
    const game::Plane plane(planeNormal, in.GridFloat());

    std::vector<engine::Vec3> positions, normals;
    std::vector<engine::Vec2> uv;
    std::vector<engine::Vec4> tangents;
    for (int i = 0; i < vertexCount; ++i) {
        positions.emplace_back(in.GridFloat(), in.GridFloat(), in.GridFloat());
        normals.emplace_back(in.GridFloat(), in.GridFloat(), in.GridFloat());
        uv.emplace_back(in.GridFloat(), in.GridFloat());
        tangents.emplace_back(in.GridFloat(), in.GridFloat(), in.GridFloat(), (in.U8() & 1) ? 1.0f : -1.0f);
    }
    Mesh mesh;
    mesh.SetName("fuzz");
    mesh.SetPositions(std::move(positions));
    mesh.SetNormals(std::move(normals));
    if (!(flags & 1)) mesh.SetUv(std::move(uv));
    mesh.SetTangents(std::move(tangents));
    mesh.SetSubMeshCount(subMeshCount);
    for (int s = 0; s < subMeshCount; ++s) {
        const int triangles = in.U8() % 64;
        std::vector<Mesh::Index> indices;
        for (int t = 0; t < 3 * triangles; ++t) {
            const Mesh::Index v = in.U8();
            indices.push_back((flags & 2) || vertexCount == 0 ? v : v % static_cast<Mesh::Index>(vertexCount));
        }
        mesh.SetIndices(s, std::move(indices));
    }
    mesh.RecalculateBounds();

    const bool valid = mesh.Validate().empty() && mesh.Uv().size() == mesh.Positions().size();
    Mesh front, back;
    const bool cut = game::MeshCutZ::Cut(mesh, plane, capSubMesh, front, back);
    fuzz::Require(cut == valid, "a mesh is cut exactly when it is valid and complete");
    for (const Mesh* m : {&front, &back}) {
        fuzz::Require(m->Validate().empty(), "both pieces are valid meshes");
        fuzz::Require(m->SubMeshCount() >= capSubMesh + 1, "both pieces have the cap sub-mesh");
        if (!cut) fuzz::Require(m->Positions().empty(), "a refused cut gives empty pieces");
        for (const auto& p : m->Positions())
            fuzz::Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "piece positions are finite");
    }
    return 0;
}
