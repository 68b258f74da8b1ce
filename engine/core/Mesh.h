#pragma once
// A triangle mesh as plain data: per-vertex attributes and one index list per sub-mesh. No GPU
// state lives here; the renderer uploads it and physics builds hulls from it.
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to, so the
// generated primitives and cut caps face outward by that rule.
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Axis-aligned box given by its centre and half size.
struct Bounds {
    /// Centre of the box.
    Vec3 center{0, 0, 0};
    /// Half of the box's size along each axis.
    Vec3 extents{0, 0, 0};

    /// Smallest corner.
    Vec3 Min() const { return center - extents; }
    /// Largest corner.
    Vec3 Max() const { return center + extents; }
    /// Full size along each axis.
    Vec3 Size() const { return extents * 2.0f; }
};

/// Triangle mesh with positions, one texture channel, normals, tangents and sub-meshes.
class Mesh {
public:
    /// Index type of the triangle lists.
    using Index = std::uint32_t;

    /// An empty mesh with one empty sub-mesh.
    Mesh();

    /// Name for logs and the inspector.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// Number of vertices (the length of the position array).
    int VertexCount() const { return static_cast<int>(positions_.size()); }
    /// Vertex positions in the mesh's local space.
    const std::vector<Vec3>& Positions() const { return positions_; }
    void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
    /// First texture channel, one entry per vertex or empty.
    const std::vector<Vec2>& Uv() const { return uv_; }
    void SetUv(std::vector<Vec2> uv) { uv_ = std::move(uv); }
    /// Unit normals, one per vertex or empty.
    const std::vector<Vec3>& Normals() const { return normals_; }
    void SetNormals(std::vector<Vec3> normals) { normals_ = std::move(normals); }
    /// Tangents (xyz) with the bitangent sign in w: bitangent = cross(normal, tangent) * w.
    const std::vector<Vec4>& Tangents() const { return tangents_; }
    void SetTangents(std::vector<Vec4> tangents) { tangents_ = std::move(tangents); }

    /// Number of sub-meshes, each drawn with its own material.
    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Grows (with empty lists) or shrinks the sub-mesh list; below 0 counts as 0.
    void SetSubMeshCount(int count);
    /// Triangle indices of a sub-mesh, three per triangle; an empty list when out of range.
    const std::vector<Index>& Indices(int subMesh) const;
    /// Replaces a sub-mesh's indices; logs an error and changes nothing when out of range.
    void SetIndices(int subMesh, std::vector<Index> indices);
    /// Number of triangles over all sub-meshes.
    int TriangleCount() const;

    /// Box around the positions, as of the last RecalculateBounds.
    const engine::Bounds& Bounds() const { return bounds_; }
    void SetBounds(const engine::Bounds& bounds) { bounds_ = bounds; }
    /// Recomputes the box from the positions; an empty mesh gets an empty box at the origin.
    void RecalculateBounds();

    /// Removes every vertex attribute and leaves one empty sub-mesh.
    void Clear();
    /// Empty text when every attribute array matches the vertex count (or is empty), every
    /// index list holds whole triangles and every index is in range; otherwise what is wrong.
    std::string Validate() const;

private:
    std::string name_;
    std::vector<Vec3> positions_;
    std::vector<Vec2> uv_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<std::vector<Index>> subMeshes_;
    engine::Bounds bounds_;
};

}  // namespace engine
