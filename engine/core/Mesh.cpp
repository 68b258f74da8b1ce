/*
 * Stores triangle geometry as vertex arrays shared by several index lists, one per sub-mesh.
 * SetIndices checks only that the sub-mesh exists; Validate checks the array lengths and vertex
 * indices afterwards. Bounds are a stored result, so RecalculateBounds has to run again after
 * positions change.
 */
#include "engine/core/Mesh.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

// Starts with one empty sub-mesh, so SetIndices(0, ...) works without setting a count first.
Mesh::Mesh() : subMeshes_(1) {}

// Lists below the new count are kept, those above it are dropped, and a negative count acts as 0.
void Mesh::SetSubMeshCount(int count) { subMeshes_.resize(static_cast<size_t>(std::max(count, 0))); }

const std::vector<Mesh::Index>& Mesh::Indices(int subMesh) const {
    static const std::vector<Index> kEmpty;
    if (subMesh < 0 || subMesh >= SubMeshCount()) return kEmpty;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::SetIndices(int subMesh, std::vector<Index> indices) {
    if (subMesh < 0 || subMesh >= SubMeshCount()) {
        Log::ErrorF("Mesh '{}': sub-mesh {} does not exist (it has {})", name_, subMesh, SubMeshCount());
        return;
    }
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
}

int Mesh::TriangleCount() const {
    size_t n = 0;
    // Leftover indices are ignored per sub-mesh: 7 indices count as 2 triangles.
    for (const auto& s : subMeshes_) n += s.size() / 3;
    return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = engine::Bounds{};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box unless the mesh
    // reaches it.
    Vec3 lo = positions_[0];
    Vec3 hi = positions_[0];
    for (const auto& p : positions_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_.center = (lo + hi) * 0.5f;
    // Extents are half sizes: from -1 to 3 on an axis the centre is 1 and the extent 2.
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::Clear() {
    positions_.clear();
    uv_.clear();
    normals_.clear();
    tangents_.clear();
    subMeshes_.assign(1, {});
    bounds_ = engine::Bounds{};
}

// Returns the first problem found, or an empty string when there is none. An empty optional array
// counts as absent, not as a wrong length.
std::string Mesh::Validate() const {
    const size_t n = positions_.size();
    auto badLength = [n](size_t len) { return len != 0 && len != n; };
    if (badLength(uv_.size())) return fmt::format("{} texture coordinates for {} vertices", uv_.size(), n);
    if (badLength(normals_.size())) return fmt::format("{} normals for {} vertices", normals_.size(), n);
    if (badLength(tangents_.size())) return fmt::format("{} tangents for {} vertices", tangents_.size(), n);
    for (size_t s = 0; s < subMeshes_.size(); ++s) {
        const auto& list = subMeshes_[s];
        if (list.size() % 3 != 0) return fmt::format("sub-mesh {} has {} indices, not whole triangles", s, list.size());
        for (Index i : list) {
            if (i >= n) return fmt::format("sub-mesh {} uses vertex {} of {}", s, i, n);
        }
    }
    return {};
}

}  // namespace engine
