#pragma once
// Checks on meshes shared by the mesh and cutter tests: closed-ness by position, signed volume
// and attribute sanity.
#include "engine/core/Mesh.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace meshchecks {

using engine::Mesh;
using engine::Vec3;

/// Every sub-mesh's triangles, flattened.
inline std::vector<Mesh::Index> AllIndices(const Mesh& m) {
    std::vector<Mesh::Index> all;
    for (int s = 0; s < m.SubMeshCount(); ++s) all.insert(all.end(), m.Indices(s).begin(), m.Indices(s).end());
    return all;
}

/// Empty when every edge, with vertices welded by position, is used once in each direction:
/// a closed, consistently wound surface. Otherwise a description of the first open edge.
/// Triangles collapsed to a segment are skipped.
inline std::string OpenEdges(const Mesh& m) {
    std::map<std::tuple<long, long, long>, int> ids;
    auto weld = [&](const Vec3& p) {
        auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        auto it = ids.emplace(key, static_cast<int>(ids.size())).first;
        return it->second;
    };
    std::map<std::pair<int, int>, int> edges;
    auto idx = AllIndices(m);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        int w[3] = {weld(m.Positions()[idx[i]]), weld(m.Positions()[idx[i + 1]]), weld(m.Positions()[idx[i + 2]])};
        // A triangle with two corners at one position (a corner exactly on a cut plane) covers
        // nothing and takes no part in closing the surface.
        if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;
        for (int k = 0; k < 3; ++k) edges[{w[k], w[(k + 1) % 3]}]++;
    }
    for (const auto& [e, n] : edges) {
        if (n != 1) return "edge used " + std::to_string(n) + " times in one direction";
        auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != 1) return "edge without its opposite";
    }
    return {};
}

/// Signed volume (positive when the triangles face outward) of all sub-meshes.
inline float Volume(const Mesh& m) {
    double v = 0;
    auto idx = AllIndices(m);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec3& a = m.Positions()[idx[i]];
        const Vec3& b = m.Positions()[idx[i + 1]];
        const Vec3& c = m.Positions()[idx[i + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

/// Geometric normal of triangle t of a sub-mesh (not normalised).
inline Vec3 FaceNormal(const Mesh& m, int subMesh, size_t t) {
    const auto& idx = m.Indices(subMesh);
    const Vec3& a = m.Positions()[idx[3 * t]];
    return glm::cross(m.Positions()[idx[3 * t + 1]] - a, m.Positions()[idx[3 * t + 2]] - a);
}

}  // namespace meshchecks
