#pragma once
// Plane cuts of triangle meshes into two closed pieces. Triangles across the plane are split,
// and each side's opening is closed by flat caps in a chosen sub-mesh, so the cut face can wear
// its own material. Scratch arrays come from shared pools sized by a first pass over the mesh,
// so nothing grows while a cut runs.
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "game/mesh/ArrayPool.h"
#include "game/mesh/Plane.h"

#include <cstdint>
#include <span>

namespace game {

/// Static plane-cut utility; single-threaded.
class MeshCutZ {
public:
    /// Read-only view of the source mesh's arrays (no copy is made).
    struct MeshBuffer {
        /// Number of vertices.
        int vertexCount = 0;
        /// Number of sub-meshes.
        int subMeshCount = 0;
        /// Positions.
        std::span<const engine::Vec3> vertices;
        /// First texture channel.
        std::span<const engine::Vec2> uv;
        /// Normals.
        std::span<const engine::Vec3> normals;
        /// Tangents.
        std::span<const engine::Vec4> tangents;

        /// Views the arrays of mesh, which must outlive the buffer.
        explicit MeshBuffer(const engine::Mesh& mesh);
        /// The index list of sub-mesh s.
        std::span<const engine::Mesh::Index> Triangles(int s) const;

    private:
        const engine::Mesh* mesh_;
    };

    /// Which side of the plane every vertex and triangle lies on.
    struct MeshAnalysis {
        /// Number of straddling triangles over all sub-meshes.
        int CountEdges = 0;
        /// Straddling triangles per sub-mesh.
        PooledArray<int> CountEdgesSubMesh;
        /// Triangles wholly in front.
        int CountFrontFaces = 0;
        /// Triangles wholly behind.
        int CountBackFaces = 0;
        /// Vertices in front.
        int CountFrontVertices = 0;
        /// Vertices behind (on the plane counts as behind).
        int CountBackVertices = 0;
        /// 1 for a vertex in front, else 0.
        PooledArray<std::uint8_t> IsFront;
        /// Signed distance of every vertex.
        PooledArray<float> Distance;

        /// Upper bound of the front piece's vertices before capping.
        int MaxVertexCountFront() const { return CountFrontVertices + 3 * CountEdges; }
        /// Upper bound of the back piece's vertices before capping.
        int MaxVertexCountBack() const { return CountBackVertices + 3 * CountEdges; }
    };

    /// One vertex with every attribute the cutter carries.
    struct Vertex {
        /// Position.
        engine::Vec3 position{0};
        /// First texture channel.
        engine::Vec2 uv{0};
        /// Normal.
        engine::Vec3 normal{0};
        /// Tangent with bitangent sign.
        engine::Vec4 tangent{0};

        Vertex() = default;
        /// From its four attributes.
        Vertex(const engine::Vec3& p, const engine::Vec2& t, const engine::Vec3& n, const engine::Vec4& tan)
            : position(p), uv(t), normal(n), tangent(tan) {}
        /// Vertex index of a source mesh.
        Vertex(const MeshBuffer& buffer, int index);
        /// Every attribute interpolated, t clamped to [0, 1]; normals are not renormalised.
        static Vertex Lerp(const Vertex& a, const Vertex& b, float t);
    };

    /// A directed edge between two vertices of one builder.
    struct Edge {
        /// Start vertex.
        int from = 0;
        /// End vertex.
        int to = 0;
    };

    /// A cap loop vertex with its position in the cap plane.
    struct Vertex2D {
        /// Vertex index in the builder.
        int index = 0;
        /// Position in the cap plane.
        engine::Vec2 pos{0};
    };

    /// The output of one side, with room for everything the analysis says it can receive.
    class MeshMaker {
    public:
        /// Room for maxVertexCount vertices; sub-mesh s gets its source length plus
        /// 6 * countEdgesSubMesh[s], and the cap sub-mesh 3 * edgesCount more.
        MeshMaker(const MeshBuffer& buffer, int cutFaceSubMeshIndex, int maxVertexCount, int edgesCount,
                  std::span<const int> countEdgesSubMesh);

        /// Appends a vertex and returns its index.
        int AddVertex(const Vertex& vertex);
        /// Appends a copy of vertex index (all attributes) and returns the new index.
        int CloneVertex(int index);
        /// Appends a triangle to sub-mesh submesh.
        void AddTriangle(int i0, int i1, int i2, int submesh);
        /// Writes the vertices and sub-meshes made so far into mesh and recomputes its bounds.
        void BuildMesh(engine::Mesh& mesh) const;
        /// Gives the rented arrays back now (the destructor does it otherwise).
        void Dispose();
        /// Number of output sub-meshes.
        int SubMeshCount() const { return subMeshCount; }

        /// Vertices added so far.
        int vertexCount = 0;
        /// Indices added so far, per sub-mesh.
        PooledArray<int> indexCounts;
        /// Vertex attributes.
        PooledArray<engine::Vec3> positions;
        PooledArray<engine::Vec2> uvs;
        PooledArray<engine::Vec3> normals;
        PooledArray<engine::Vec4> tangents;
        /// All sub-meshes' index room in one array; sub-mesh s starts at indexStarts[s].
        PooledArray<engine::Mesh::Index> indicesList;
        /// Start of every sub-mesh's room in indicesList, plus the end.
        PooledArray<int> indexStarts;

    private:
        int subMeshCount = 0;
        bool overflowLogged_ = false;
        void Overflow();
    };

    /// Marks a phase of a cut for the profiler; it does not change results.
    struct ProfileScope {
        /// Opens the phase name.
        explicit ProfileScope(const char* name) : name_(name) {}
        const char* name_;
    };

    /// The cap loops found by ConnectEdges: builder vertex indices, each loop closed implicitly.
    struct Loops {
        /// Every loop's indices, one after the other.
        PooledArray<int> indices;
        /// Start of loop i in indices; starts[count] is the end.
        PooledArray<int> starts;
        /// Number of loops.
        int count = 0;
        /// The indices of loop i.
        std::span<const int> Loop(int i) const {
            return {indices.data() + starts[static_cast<size_t>(i)],
                    static_cast<size_t>(starts[static_cast<size_t>(i) + 1] - starts[static_cast<size_t>(i)])};
        }
    };

    /// Cuts target by cutPlane into frontMesh (the positive side) and backMesh; caps go to
    /// sub-mesh cutFaceSubMeshIndex and both results have at least that many plus one
    /// sub-meshes. A side the plane misses comes out without vertices. The source is unchanged.
    /// Returns false, with one logged error and two empty results, when target cannot be cut
    /// (attributes missing or inconsistent, a negative cap sub-mesh).
    static bool Cut(const engine::Mesh& target, const Plane& cutPlane, int cutFaceSubMeshIndex,
                    engine::Mesh& frontMesh, engine::Mesh& backMesh);

    /// Classifies every vertex and triangle against plane.
    static MeshAnalysis AnalyzeMesh(const MeshBuffer& buffer, const Plane& plane);
    /// Copies whole triangles to their side and splits straddling ones, recording for each of
    /// them the cut edge of either side (edge arrays of analysis.CountEdges entries).
    static void CopyFaces(const MeshBuffer& buffer, const MeshAnalysis& analysis, MeshMaker& front, MeshMaker& back,
                          std::span<Edge> cutFaceEdgesFront, std::span<Edge> cutFaceEdgesBack);
    /// Index of source vertex index in maker, adding it on first use (map: -1 for none yet).
    static int CopyVertexIfNeed(const MeshBuffer& buffer, int index, MeshMaker& maker, std::span<int> map);
    /// Closes the openings bounded by edges with caps facing along normal.
    static void CloseFace(MeshMaker& maker, std::span<const Edge> edges, int countEdges, const engine::Vec3& normal,
                          int submesh);
    /// Chains edges by endpoint position into loops; every loop vertex is a fresh clone.
    static Loops ConnectEdges(MeshMaker& maker, std::span<const Edge> edges, int countEdges);
    /// True when two points are closer than 1e-5 (squared distance below 1e-10).
    static bool IsClosestPoint(const engine::Vec3& a, const engine::Vec3& b);
    /// Ear clipping of one loop into sub-mesh submesh; the array is consumed (vertices removed).
    static void Triangulation(std::span<Vertex2D> vertices2D, MeshMaker& maker, int submesh);
    /// Index of the vertex farthest from the origin of the cap plane (the first of equals).
    static int FindMostFarPoint(std::span<const Vertex2D> vertices2D);
    /// True when a vertex other than the three lies strictly inside triangle (i0, i1, i2).
    static bool ContainsOtherPointInTriangle(std::span<const Vertex2D> vertices2D, int i0, int i1, int i2);
    /// z of the cross product of two 2D vectors.
    static float Cross2D(const engine::Vec2& a, const engine::Vec2& b) { return a.x * b.y - a.y * b.x; }
};

}  // namespace game
