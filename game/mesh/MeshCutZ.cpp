/*
 * Splits a triangle mesh along a plane into two pieces and closes the openings. Cut checks the
 * input, AnalyzeMesh classifies the vertices and counts the triangles to split, and those counts
 * size one MeshMaker per side. CopyFaces fills both makers and records a cut edge per side for
 * each split triangle; CloseFace has ConnectEdges chain them into loops, flattens each loop to 2D
 * and passes it to Triangulation. The order matters: edges hold vertex indices of their own maker,
 * so caps follow the copy and BuildMesh comes last. The makers' arrays do not grow, so the bounds
 * computed up front must hold.
 */
#include "game/mesh/MeshCutZ.h"

#include "engine/core/Log.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using Index = engine::Mesh::Index;

namespace {

// Indices and counts are kept as int and converted only for element access. A negative value would
// wrap to a huge one, so it has to be ruled out earlier, as Cut does for the cap sub-mesh.
size_t Sz(int i) { return static_cast<size_t>(i); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Source and vertices

MeshCutZ::MeshBuffer::MeshBuffer(const engine::Mesh& mesh)
    : vertexCount(mesh.VertexCount()),
      subMeshCount(mesh.SubMeshCount()),
      vertices(mesh.Positions()),
      uv(mesh.Uv()),
      normals(mesh.Normals()),
      tangents(mesh.Tangents()),
      mesh_(&mesh) {}

std::span<const Index> MeshCutZ::MeshBuffer::Triangles(int s) const {
    const auto& list = mesh_->Indices(s);
    return {list.data(), list.size()};
}

// The same index is read from all four arrays without a check, which is why Cut first demands that
// they have equal length.
MeshCutZ::Vertex::Vertex(const MeshBuffer& buffer, int index)
    : position(buffer.vertices[Sz(index)]),
      uv(buffer.uv[Sz(index)]),
      normal(buffer.normals[Sz(index)]),
      tangent(buffer.tangents[Sz(index)]) {}

MeshCutZ::Vertex MeshCutZ::Vertex::Lerp(const Vertex& a, const Vertex& b, float t) {
    // Rounding in the caller's ratio must not push the new vertex beyond either end of the edge.
    t = std::clamp(t, 0.0f, 1.0f);
    return Vertex(a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t,
                  a.normal + (b.normal - a.normal) * t, a.tangent + (b.tangent - a.tangent) * t);
}

// ---------------------------------------------------------------------------------------------
// Output builder

MeshCutZ::MeshMaker::MeshMaker(const MeshBuffer& buffer, int cutFaceSubMeshIndex, int maxVertexCount, int edgesCount,
                               std::span<const int> countEdgesSubMesh)
    : positions(Sz(maxVertexCount)),
      uvs(Sz(maxVertexCount)),
      normals(Sz(maxVertexCount)),
      tangents(Sz(maxVertexCount)),
      subMeshCount(std::max(buffer.subMeshCount, cutFaceSubMeshIndex + 1)) {
    // Counts start at zero because AddTriangle adds to them, while pooled memory arrives with old
    // contents. The starts need no fill, as the loop below writes each of them.
    indexCounts = PooledArray<int>(Sz(subMeshCount), 0);
    indexStarts = PooledArray<int>(Sz(subMeshCount) + 1);
    int room = 0;
    for (int s = 0; s < subMeshCount; ++s) {
        // Running sum of the room. With source lengths 30 and 12, 2 and 1 split triangles and the
        // cap in sub-mesh 1, the rooms are 30 + 12 = 42 and 12 + 6 + 9 = 27, so the starts become
        // 0, 42, 69.
        indexStarts[Sz(s)] = room;
        if (s < buffer.subMeshCount) {
            room += static_cast<int>(buffer.Triangles(s).size()) + 6 * countEdgesSubMesh[Sz(s)];
        }
        // A loop of n vertices takes n - 2 triangles and comes from at least n - 1 edges, so one
        // triangle per cut edge is enough. A cap index beyond the source's sub-meshes gets only
        // this room, and any sub-meshes in between stay empty.
        if (s == cutFaceSubMeshIndex) room += 3 * edgesCount;
    }
    indexStarts[Sz(subMeshCount)] = room;
    indicesList = PooledArray<Index>(Sz(room));
}

void MeshCutZ::MeshMaker::Overflow() {
    // The room is an upper bound from the analysis; reaching it means a bug, not bad data.
    if (!overflowLogged_) engine::Log::Error("MeshCutZ: output room exceeded; the cut piece is incomplete");
    // One message per maker is enough; otherwise each further vertex or triangle would log again.
    overflowLogged_ = true;
}

int MeshCutZ::MeshMaker::AddVertex(const Vertex& vertex) {
    if (Sz(vertexCount) >= positions.size()) {
        Overflow();
        // The last vertex stands in for the refused one, so that triangles built from the result
        // still refer to an existing vertex. With no vertex at all the answer is 0.
        return vertexCount > 0 ? vertexCount - 1 : 0;
    }
    size_t i = Sz(vertexCount);
    positions[i] = vertex.position;
    uvs[i] = vertex.uv;
    normals[i] = vertex.normal;
    tangents[i] = vertex.tangent;
    return vertexCount++;
}

// The attributes are first copied into a temporary Vertex, then appended. The clone can therefore
// be given another normal and texture coordinate without touching the original.
int MeshCutZ::MeshMaker::CloneVertex(int index) {
    size_t i = Sz(index);
    return AddVertex(Vertex(positions[i], uvs[i], normals[i], tangents[i]));
}

void MeshCutZ::MeshMaker::AddTriangle(int i0, int i1, int i2, int submesh) {
    size_t s = Sz(submesh);
    int at = indexStarts[s] + indexCounts[s];
    // The next sub-mesh's start is this one's limit. With starts 0 and 42, a triangle at 39 still
    // fits and one at 42 is dropped whole, so it cannot spill into the neighbour's indices.
    if (at + 3 > indexStarts[s + 1]) {
        Overflow();
        return;
    }
    indicesList[Sz(at)] = static_cast<Index>(i0);
    indicesList[Sz(at) + 1] = static_cast<Index>(i1);
    indicesList[Sz(at) + 2] = static_cast<Index>(i2);
    indexCounts[s] += 3;
}

// Copies only the used part of each array: the first vertexCount vertices and, per sub-mesh,
// indexCounts entries from its start. The unused room between sub-meshes never reaches the mesh.
void MeshCutZ::MeshMaker::BuildMesh(engine::Mesh& mesh) const {
    const size_t n = Sz(vertexCount);
    mesh.SetPositions(std::vector<Vec3>(positions.data(), positions.data() + n));
    mesh.SetUv(std::vector<Vec2>(uvs.data(), uvs.data() + n));
    mesh.SetNormals(std::vector<Vec3>(normals.data(), normals.data() + n));
    mesh.SetTangents(std::vector<Vec4>(tangents.data(), tangents.data() + n));
    mesh.SetSubMeshCount(subMeshCount);
    for (int s = 0; s < subMeshCount; ++s) {
        const Index* first = indicesList.data() + indexStarts[Sz(s)];
        mesh.SetIndices(s, std::vector<Index>(first, first + indexCounts[Sz(s)]));
    }
    mesh.RecalculateBounds();
}

void MeshCutZ::MeshMaker::Dispose() {
    indexCounts.Release();
    positions.Release();
    uvs.Release();
    normals.Release();
    tangents.Release();
    indicesList.Release();
    indexStarts.Release();
    // Reset together with the arrays: a later AddVertex then finds no room and reports it instead
    // of writing to storage that was given back.
    vertexCount = 0;
}

// ---------------------------------------------------------------------------------------------
// The cut

bool MeshCutZ::Cut(const engine::Mesh& target, const Plane& cutPlane, int cutFaceSubMeshIndex, engine::Mesh& frontMesh,
                   engine::Mesh& backMesh) {
    ProfileScope scope("Cut");
    std::string problem = target.Validate();
    const size_t n = target.Positions().size();
    // Each later check runs only while no problem is known, so the message names the first one
    // found.
    if (problem.empty() && (target.Uv().size() != n || target.Normals().size() != n || target.Tangents().size() != n)) {
        problem = "it needs a texture coordinate, a normal and a tangent for every vertex";
    }
    if (problem.empty() && cutFaceSubMeshIndex < 0) problem = fmt::format("cut face sub-mesh {} is negative", cutFaceSubMeshIndex);
    if (!problem.empty()) {
        engine::Log::ErrorF("MeshCutZ: cannot cut mesh '{}': {}", target.Name(), problem);
        // Copied before Clear, so the name survives even when one of the outputs is the target
        // itself.
        const std::string name = target.Name();
        for (engine::Mesh* m : {&frontMesh, &backMesh}) {
            m->Clear();
            m->SetName(name);
            // At least one sub-mesh even for a negative cap index: -1 gives max(0, 1) = 1.
            m->SetSubMeshCount(std::max(cutFaceSubMeshIndex + 1, 1));
        }
        return false;
    }

    // Only the sign and the crossing ratios depend on the plane's scale, but the caps' normals
    // need a unit normal, so scale both terms together; the plane itself stays the same.
    Plane plane = cutPlane;
    float len = glm::length(plane.normal);
    // For example, normal (0, 2, 0) with distance 4 becomes (0, 1, 0) with distance 2. A zero
    // normal is left as it is to avoid dividing by zero.
    if (len > 0) plane = Plane(plane.normal / len, plane.distance / len);

    const std::string name = target.Name();
    MeshBuffer buffer(target);
    MeshAnalysis analysis = AnalyzeMesh(buffer, plane);
    const int edges = analysis.CountEdges;
    // Every cap vertex is a clone of a chain vertex, at most 1.5 per cut edge (loops have at
    // least two edges), so the vertex room gets one more per edge on top of the analysis bound.
    MeshMaker front(buffer, cutFaceSubMeshIndex, analysis.MaxVertexCountFront() + edges, edges,
                    analysis.CountEdgesSubMesh.Span());
    MeshMaker back(buffer, cutFaceSubMeshIndex, analysis.MaxVertexCountBack() + edges, edges,
                   analysis.CountEdgesSubMesh.Span());
    {
        PooledArray<Edge> frontEdges(Sz(edges));
        PooledArray<Edge> backEdges(Sz(edges));
        CopyFaces(buffer, analysis, front, back, frontEdges.Span(), backEdges.Span());
        // The front piece lies on the side the normal points to, so its opening looks the other
        // way and its cap gets the negated normal. The back piece gets the normal itself.
        CloseFace(front, frontEdges.Span(), edges, -plane.normal, cutFaceSubMeshIndex);
        CloseFace(back, backEdges.Span(), edges, plane.normal, cutFaceSubMeshIndex);
    }
    front.BuildMesh(frontMesh);
    back.BuildMesh(backMesh);
    frontMesh.SetName(name);
    backMesh.SetName(name);
    return true;
}

MeshCutZ::MeshAnalysis MeshCutZ::AnalyzeMesh(const MeshBuffer& buffer, const Plane& plane) {
    ProfileScope scope("AnalyzeMesh");
    MeshAnalysis a;
    a.IsFront = PooledArray<std::uint8_t>(Sz(buffer.vertexCount));
    a.Distance = PooledArray<float>(Sz(buffer.vertexCount));
    a.CountEdgesSubMesh = PooledArray<int>(Sz(buffer.subMeshCount), 0);
    for (int i = 0; i < buffer.vertexCount; ++i) {
        float d = plane.GetDistanceToPoint(buffer.vertices[Sz(i)]);
        // A vertex exactly on the plane counts as behind. CopyFaces reads this stored flag instead
        // of testing again, so both passes agree on which triangles are split and the edge arrays
        // fill up exactly.
        bool front = d > 0;
        a.Distance[Sz(i)] = d;
        a.IsFront[Sz(i)] = front ? 1 : 0;
        (front ? a.CountFrontVertices : a.CountBackVertices)++;
    }
    for (int s = 0; s < buffer.subMeshCount; ++s) {
        auto tris = buffer.Triangles(s);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The flags are 0 or 1, so their sum is the number of corners in front; 1 or 2 means
            // the plane splits the triangle.
            int inFront = a.IsFront[tris[t]] + a.IsFront[tris[t + 1]] + a.IsFront[tris[t + 2]];
            if (inFront == 3) {
                a.CountFrontFaces++;
            } else if (inFront == 0) {
                a.CountBackFaces++;
            } else {
                a.CountEdges++;
                a.CountEdgesSubMesh[Sz(s)]++;
            }
        }
    }
    return a;
}

int MeshCutZ::CopyVertexIfNeed(const MeshBuffer& buffer, int index, MeshMaker& maker, std::span<int> map) {
    // A reference into the map, so the new index is remembered for the next triangle that shares
    // the vertex. The stored number is valid only in the maker of the vertex's own side; asking
    // with the other maker would return a wrong index.
    int& mapped = map[Sz(index)];
    if (mapped < 0) mapped = maker.AddVertex(Vertex(buffer, index));
    return mapped;
}

void MeshCutZ::CopyFaces(const MeshBuffer& buffer, const MeshAnalysis& analysis, MeshMaker& front, MeshMaker& back,
                         std::span<Edge> cutFaceEdgesFront, std::span<Edge> cutFaceEdgesBack) {
    ProfileScope scope("CopyFaces");
    // One map for both sides: a source vertex belongs to exactly one of them.
    PooledArray<int> map(Sz(buffer.vertexCount), -1);
    auto in = [&](int i) { return analysis.IsFront[Sz(i)] != 0; };
    auto dist = [&](int i) { return analysis.Distance[Sz(i)]; };
    // Ratio at which the edge meets the plane. Distances 3 and -1 give 3 / 4 = 0.75 from a; called
    // the other way round they give -1 / -4 = 0.25, the same point. One end is above 0 and the
    // other is not, so the divisor is never 0. An end exactly on the plane yields that end itself.
    auto cross = [&](int a, int b) {
        return Vertex::Lerp(Vertex(buffer, a), Vertex(buffer, b), dist(a) / (dist(a) - dist(b)));
    };
    size_t edge = 0;
    for (int s = 0; s < buffer.subMeshCount; ++s) {
        auto tris = buffer.Triangles(s);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            int i0 = static_cast<int>(tris[t]);
            int i1 = static_cast<int>(tris[t + 1]);
            int i2 = static_cast<int>(tris[t + 2]);
            if (in(i0) && in(i1) && in(i2)) {
                // The order in which these arguments are evaluated is up to the compiler, so the
                // numbering of new vertices may vary, but each triangle keeps its corners and
                // winding.
                front.AddTriangle(CopyVertexIfNeed(buffer, i0, front, map.Span()),
                                  CopyVertexIfNeed(buffer, i1, front, map.Span()),
                                  CopyVertexIfNeed(buffer, i2, front, map.Span()), s);
                continue;
            }
            if (!in(i0) && !in(i1) && !in(i2)) {
                back.AddTriangle(CopyVertexIfNeed(buffer, i0, back, map.Span()),
                                 CopyVertexIfNeed(buffer, i1, back, map.Span()),
                                 CopyVertexIfNeed(buffer, i2, back, map.Span()), s);
                continue;
            }
            // Rotate, keeping the winding, so that the first corner is in front.
            if (!in(i0)) {
                if (in(i1)) {
                    // Taken when the second corner is in front, whether or not the third is too.
                    // The temporary array holds the old values while all three are overwritten.
                    int r[3] = {i1, i2, i0};
                    i0 = r[0], i1 = r[1], i2 = r[2];
                } else if (in(i2)) {
                    int r[3] = {i2, i0, i1};
                    i0 = r[0], i1 = r[1], i2 = r[2];
                } else {
                    engine::Log::Exception("unreachable");
                    continue;
                }
            }
            auto f = [&](int i) { return CopyVertexIfNeed(buffer, i, front, map.Span()); };
            auto b = [&](int i) { return CopyVertexIfNeed(buffer, i, back, map.Span()); };
            Vertex x, y;
            int fx, fy, bx, by;
            // Corners 0 and 1 in front: the front keeps the quad i0, i1, x, y as two triangles and
            // the back gets the tip at i2. The crossings are added to both makers, since each side
            // has its own numbering, and they are not shared with neighbouring triangles.
            if (in(i1) && !in(i2)) {
                x = cross(i1, i2);
                y = cross(i2, i0);
                fx = front.AddVertex(x), fy = front.AddVertex(y);
                bx = back.AddVertex(x), by = back.AddVertex(y);
                int f0 = f(i0), f1 = f(i1);
                front.AddTriangle(f0, f1, fx, s);
                front.AddTriangle(f0, fx, fy, s);
                back.AddTriangle(b(i2), by, bx, s);
            } else if (!in(i1) && in(i2)) {
                x = cross(i0, i1);
                y = cross(i1, i2);
                fx = front.AddVertex(x), fy = front.AddVertex(y);
                bx = back.AddVertex(x), by = back.AddVertex(y);
                int f0 = f(i0);
                front.AddTriangle(f0, fx, fy, s);
                front.AddTriangle(f0, fy, f(i2), s);
                back.AddTriangle(b(i1), by, bx, s);
            } else {
                x = cross(i0, i1);
                y = cross(i2, i0);
                fx = front.AddVertex(x), fy = front.AddVertex(y);
                bx = back.AddVertex(x), by = back.AddVertex(y);
                front.AddTriangle(f(i0), fx, fy, s);
                int b1 = b(i1);
                back.AddTriangle(b1, b(i2), by, s);
                back.AddTriangle(b1, by, bx, s);
            }
            // Each side's cut edge runs against the winding of its own triangles along the cut.
            cutFaceEdgesFront[edge] = Edge{fy, fx};
            cutFaceEdgesBack[edge] = Edge{bx, by};
            ++edge;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Caps

bool MeshCutZ::IsClosestPoint(const Vec3& a, const Vec3& b) {
    // Compares squared lengths, which saves a root. The tolerance is absolute and does not scale
    // with the mesh.
    Vec3 d = a - b;
    return glm::dot(d, d) < 9.9999994e-11f;
}

// Joins edges by position because each split triangle added its own crossing vertices: neighbours
// meet at equal places under different indices, possibly a rounding error apart. Each round takes
// the first unused edge and extends it at both ends until a full pass finds nothing more.
MeshCutZ::Loops MeshCutZ::ConnectEdges(MeshMaker& maker, std::span<const Edge> edges, int countEdges) {
    ProfileScope scope("ConnectEdges");
    Loops loops;
    // A chain of k edges has at most k + 1 vertices, so the flat loop array needs at most
    // 2 * countEdges entries and there are at most countEdges / 2 loops.
    loops.indices = PooledArray<int>(Sz(2 * countEdges));
    loops.starts = PooledArray<int>(Sz(countEdges + 1));
    // Set before the early return, so that a result without loops still has a valid end offset.
    loops.starts[0] = 0;
    if (countEdges == 0) return loops;
    PooledArray<std::uint8_t> taken(Sz(countEdges), 0);
    // The chain grows at both ends; start it in the middle of a buffer with room either way.
    const int mid = countEdges + 1;
    PooledArray<int> chain(Sz(2 * mid + 1));
    auto pos = [&](int i) -> const Vec3& { return maker.positions[Sz(i)]; };
    int used = 0;
    for (int e = 0; e < countEdges; ++e) {
        if (taken[Sz(e)]) continue;
        taken[Sz(e)] = 1;
        const Edge& first = edges[Sz(e)];
        // An edge without length arises, for instance, when a split triangle touches the plane
        // with just its one rear corner: both crossings then fall on that corner. It has no
        // direction to chain and is dropped.
        if (IsClosestPoint(pos(first.from), pos(first.to))) continue;
        int head = mid, tail = mid + 1;  // chain occupies [head, tail]
        chain[Sz(head)] = first.from;
        chain[Sz(tail)] = first.to;
        Vec3 headPos = pos(first.from);
        Vec3 tailPos = pos(first.to);
        bool changed = true;
        // Edges come in triangle order, so one pass may not do. From A-B with C-D and B-C still
        // listed, the first pass skips C-D and takes B-C; only the second can attach C-D.
        while (changed) {
            changed = false;
            // Starting after e is enough, as all earlier edges are already taken.
            for (int k = e + 1; k < countEdges; ++k) {
                if (taken[Sz(k)]) continue;
                const Edge& c = edges[Sz(k)];
                const Vec3& from = pos(c.from);
                const Vec3& to = pos(c.to);
                if (IsClosestPoint(from, to)) {
                    taken[Sz(k)] = 1;
                    continue;
                }
                bool endTail = IsClosestPoint(to, tailPos);
                bool startHead = IsClosestPoint(from, headPos);
                bool endHead = IsClosestPoint(to, headPos);
                bool startTail = IsClosestPoint(from, tailPos);
                if (!endTail && !startHead && !endHead && !startTail) continue;
                taken[Sz(k)] = 1;
                changed = true;
                // In this case and the next two the edge is used up after a warning without
                // extending the chain, which keeps the chain a simple run with one direction.
                if (startHead && endTail) {
                    engine::Log::Warning("辺重複");
                } else if (startHead) {
                    engine::Log::Warning("分岐がある");
                } else if (endTail) {
                    engine::Log::Warning("合流がある");
                } else if (startTail && endHead) {
                    // Closes the loop; the closing edge adds no vertex.
                } else if (endHead) {
                    // The copied end position must move along with the index, as the following
                    // edges are compared with it.
                    chain[Sz(--head)] = c.from;
                    headPos = from;
                } else {
                    chain[Sz(++tail)] = c.to;
                    tailPos = to;
                }
            }
        }
        const int length = tail - head + 1;
        // A single edge that found no partner encloses no area.
        if (length <= 2) continue;
        // The cap gets vertices of its own: its normal and texture coordinates differ.
        for (int i = head; i <= tail; ++i) loops.indices[Sz(used++)] = maker.CloneVertex(chain[Sz(i)]);
        loops.count++;
        loops.starts[Sz(loops.count)] = used;
    }
    return loops;
}

void MeshCutZ::CloseFace(MeshMaker& maker, std::span<const Edge> edges, int countEdges, const Vec3& normal,
                         int submesh) {
    Loops loops = ConnectEdges(maker, edges, countEdges);
    ProfileScope scope("Triangulation");
    if (loops.count == 0) return;
    // Sized for all loops together, so it is large enough for each one. Every loop is written from
    // the start again, since Triangulation uses up the entries.
    PooledArray<Vertex2D> flat(Sz(loops.starts[Sz(loops.count)]));
    for (int l = 0; l < loops.count; ++l) {
        auto loop = loops.Loop(l);
        const Vec3 o = maker.positions[Sz(loop[0])];
        Vec3 d = maker.positions[Sz(loop[1])] - o;
        float len = glm::length(d);
        // The first loop edge gives one axis and its cross product with the normal the other, so
        // lengths and angles survive the flattening. If that edge is too short, both axes become
        // zero and all points fall on the origin.
        const Vec3 u = len > 1e-5f ? d / len : Vec3(0);
        const Vec3 w = glm::cross(normal, u);
        Vec2 lo(0), hi(0);
        for (size_t i = 0; i < loop.size(); ++i) {
            Vec3 p = maker.positions[Sz(loop[i])] - o;
            Vec2 q(glm::dot(u, p), glm::dot(w, p));
            flat[i] = Vertex2D{loop[i], q};
            lo = i == 0 ? q : glm::min(lo, q);
            hi = i == 0 ? q : glm::max(hi, q);
        }
        // A loop without extent along an axis (a straight open cut) maps that axis to 0 rather
        // than dividing by zero.
        Vec2 range = hi - lo;
        for (size_t i = 0; i < loop.size(); ++i) {
            Vec2 q = flat[i].pos - lo;
            size_t v = Sz(loop[i]);
            // Stretches each loop's bounding box to 0..1 on its own: with x running from -1 to 3,
            // a point at 1 gets (1 + 1) / 4 = 0.5.
            maker.uvs[v] = Vec2(range.x > 0 ? q.x / range.x : 0.0f, range.y > 0 ? q.y / range.y : 0.0f);
            maker.normals[v] = normal;
        }
        Triangulation(std::span<Vertex2D>(flat.data(), loop.size()), maker, submesh);
    }
}

int MeshCutZ::FindMostFarPoint(std::span<const Vertex2D> vertices2D) {
    int best = 0;
    // Starts below any squared distance, so the first point wins even when all lie on the origin.
    float bestDistance = -1;
    for (size_t i = 0; i < vertices2D.size(); ++i) {
        float d = glm::dot(vertices2D[i].pos, vertices2D[i].pos);
        if (d > bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool MeshCutZ::ContainsOtherPointInTriangle(std::span<const Vertex2D> vertices2D, int i0, int i1, int i2) {
    const Vec2 a = vertices2D[Sz(i0)].pos;
    const Vec2 b = vertices2D[Sz(i1)].pos;
    const Vec2 c = vertices2D[Sz(i2)].pos;
    // A point strictly inside lies inside the triangle's box; the box test rejects most cheaply.
    const Vec2 lo = glm::min(a, glm::min(b, c));
    const Vec2 hi = glm::max(a, glm::max(b, c));
    for (int j = 0; j < static_cast<int>(vertices2D.size()); ++j) {
        const Vec2 p = vertices2D[Sz(j)].pos;
        if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) continue;
        if (j == i0 || j == i1 || j == i2) continue;
        float c0 = Cross2D(b - a, p - a);
        float c1 = Cross2D(c - b, p - b);
        float c2 = Cross2D(a - c, p - c);
        // Equal signs on all three sides mean inside, for either winding. For (0,0), (4,0), (0,4),
        // the point (1,1) gives 4, 8, 4 and is inside; (2,0) gives 0 for the first side and is
        // not. Points on a side or on a corner therefore do not block an ear.
        if ((c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0)) return true;
    }
    return false;
}

void MeshCutZ::Triangulation(std::span<Vertex2D> vertices2D, MeshMaker& maker, int submesh) {
    int count = static_cast<int>(vertices2D.size());
    if (count < 3) return;
    // Both helpers read count by reference, so the wrap-around follows the loop as it shrinks.
    auto prev = [&](int i) { return (i + count - 1) % count; };
    auto next = [&](int i) { return (i + 1) % count; };
    auto corner = [&](int i) {
        const Vec2 p = vertices2D[Sz(i)].pos;
        return Cross2D(vertices2D[Sz(prev(i))].pos - p, vertices2D[Sz(next(i))].pos - p);
    };
    // The farthest point from any point of the loop is convex, so its corner gives the winding.
    const int r = FindMostFarPoint(vertices2D.first(Sz(count)));
    // Taken once, before any vertex is removed: clipping shifts the entries, but the winding stays
    // the same.
    const float s0 = corner(r);
    int c = r;
    while (count > 3) {
        int i = c;
        for (;;) {
            float cr = corner(i);
            // A corner turning against the reference is reflex and cannot be an ear. A straight
            // corner gives 0, is not flipped and may be clipped as a triangle without area.
            bool flipped = (s0 > 0 && cr < 0) || (s0 < 0 && cr > 0);
            if (!flipped && !ContainsOtherPointInTriangle(vertices2D.first(Sz(count)), prev(i), i, next(i))) break;
            i = next(i);
            // A full round without an ear ends the loop here; otherwise the search would run
            // forever. Triangles added so far stay in the maker.
            if (i == c) {
                engine::Log::Error("Triangulation failed");
                return;
            }
        }
        // Previous, current, next keeps the loop's direction, so the cap is wound as its edges
        // run.
        maker.AddTriangle(vertices2D[Sz(prev(i))].index, vertices2D[Sz(i)].index, vertices2D[Sz(next(i))].index,
                          submesh);
        for (int k = i; k + 1 < count; ++k) vertices2D[Sz(k)] = vertices2D[Sz(k + 1)];
        --count;
        // After the shift, i holds the clipped vertex's successor, and the search resumes one
        // further on. Clipping 2 of 6 moves vertex 3 to slot 2, and c = 3 is the former vertex 4.
        // This avoids cutting everything as a fan around one corner.
        c = (i + 1) % count;
    }
    maker.AddTriangle(vertices2D[0].index, vertices2D[1].index, vertices2D[2].index, submesh);
}

}  // namespace game
