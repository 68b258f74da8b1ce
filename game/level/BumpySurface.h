#pragma once
// A bumpy ground: a field of small square pyramids (over a square, or cut to a disc) generated at
// start as the collision shape of the object's mesh collider. It shapes collisions only; the
// drawn ground is whatever the field shows.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

/// Builds its object's collision mesh when it starts.
class BumpySurface final : public engine::Component {
    ZB_COMPONENT(BumpySurface)
public:
    /// Vertices and triangles collected before they become a mesh.
    class MeshBuffer {
    public:
        /// Number of vertices added.
        int vertexCount = 0;
        /// Vertex positions.
        std::vector<engine::Vec3> vertices;
        /// Number of indices added (three per triangle).
        int indexCount = 0;
        /// Triangle indices.
        std::vector<engine::Mesh::Index> indices;

        /// Adds a vertex; returns its index.
        int AddVertex(const engine::Vec3& position);
        /// Position of a vertex added before.
        engine::Vec3 GetVertexPos(int index) const;
        /// Adds one triangle.
        void SetTriangle(int i0, int i1, int i2);
        /// A triangle mesh of what was added, with normals recalculated.
        std::shared_ptr<engine::Mesh> CreateMesh() const;
    };

    /// A disc of diameter size instead of a square of side size.
    bool circle = false;
    /// Side of the square or diameter of the disc, metres.
    float size = 10;
    /// Cells per side.
    std::int32_t division = 10;
    /// Height of the bumps, metres.
    float height = 0.1f;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    /// Builds the mesh and gives it to the object's mesh collider (adding one when there is none).
    void Awake() override;

    /// The pyramid field of the given shape; a division below 1 gives an empty mesh.
    static MeshBuffer BuildMesh(bool circle, float size, std::int32_t division, float height);
};

}  // namespace game
