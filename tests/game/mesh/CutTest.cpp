/*
 * Cuts generated meshes with a plane and judges the halves mostly by their geometry: closed edges,
 * volume, cap area and facing. The front output takes the side the plane's normal points to, the
 * back output takes the rest, and the cap that closes the cut goes into the sub-mesh whose number
 * is passed in. A plane holds the points where dot(normal, p) + distance is zero, so normal +y
 * with distance -0.5 lies at y = 0.5. Corners are matched by rounded position and not by index,
 * because neighbouring faces carry their own copies of a corner.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/MeshPrimitives.h"
#include "game/mesh/MeshChecks.h"
#include "game/mesh/MeshCutZ.h"

#include <cmath>
#include <map>
#include <set>

using namespace game;
using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;
using engine::MeshPrimitives;
using engine::Vec2;
using engine::Vec3;
using meshchecks::OpenEdges;
using meshchecks::Volume;

namespace {

// Every mesh passed in appended into one, sub-mesh 0.
Mesh Merge(std::initializer_list<Mesh> parts) {
    Mesh out;
    std::vector<Vec3> p, n;
    std::vector<Vec2> uv;
    std::vector<engine::Vec4> t;
    std::vector<Mesh::Index> idx;
    for (const Mesh& m : parts) {
        // Indices count from their own part's first vertex, so they are shifted by the vertices
        // gathered so far: three boxes of 24 vertices get bases 0, 24 and 48. Taken before the
        // inner loop, which grows p.
        auto base = static_cast<Mesh::Index>(p.size());
        for (int i = 0; i < m.VertexCount(); ++i) {
            p.push_back(m.Positions()[i]);
            n.push_back(m.Normals()[i]);
            uv.push_back(m.Uv()[i]);
            t.push_back(m.Tangents()[i]);
        }
        for (auto i : m.Indices(0)) idx.push_back(base + i);
    }
    out.SetPositions(p);
    out.SetNormals(n);
    out.SetUv(uv);
    out.SetTangents(t);
    out.SetIndices(0, idx);
    return out;
}

// Takes the mesh by value, so the caller's copy stays where it was. Normals and tangents need no
// update because a translation does not turn them.
Mesh Moved(Mesh m, const Vec3& by) {
    auto p = m.Positions();
    for (auto& x : p) x += by;
    m.SetPositions(p);
    return m;
}

// Number of pieces a sub-mesh falls into when triangles sharing a corner position are joined.
int Islands(const Mesh& m, int subMesh) {
    const auto& idx = m.Indices(subMesh);
    // Union-find with one entry per triangle, each starting as its own root: 18 indices give 6
    // entries.
    std::vector<int> parent(idx.size() / 3);
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::map<std::tuple<long, long, long>, int> owner;
    for (size_t i = 0; i < idx.size(); ++i) {
        const Vec3& q = m.Positions()[idx[i]];
        // Rounds to steps of 1/10000, so 0.5 becomes 5000 and copies of a corner that differ by
        // rounding noise normally share a key.
        auto key = std::make_tuple(std::lround(q.x * 1e4f), std::lround(q.y * 1e4f), std::lround(q.z * 1e4f));
        auto [it, fresh] = owner.emplace(key, static_cast<int>(i / 3));
        // The first triangle seen at a position owns it, and later ones join its piece. The roots
        // are linked, not the triangles themselves, so that everything already joined to either
        // one comes along.
        if (!fresh) parent[find(static_cast<int>(i / 3))] = find(it->second);
    }
    std::set<int> roots;
    // One distinct root remains per piece; an empty sub-mesh gives 0.
    for (size_t i = 0; i < parent.size(); ++i) roots.insert(find(static_cast<int>(i)));
    return static_cast<int>(roots.size());
}

float Area(const Mesh& m, int subMesh) {
    float a = 0;
    // The unnormalised face normal is a cross product of two edges, as long as twice the
    // triangle's area, hence the half.
    for (size_t t = 0; t < m.Indices(subMesh).size() / 3; ++t) a += glm::length(meshchecks::FaceNormal(m, subMesh, t)) * 0.5f;
    return a;
}

// Cap triangles face along `facing`, cap vertices carry it as their normal and their texture
// coordinates span exactly 0..1 on both axes of each loop.
void ExpectCap(const Mesh& m, int subMesh, const Vec3& facing) {
    const auto& idx = m.Indices(subMesh);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_FALSE(idx.empty());
    for (size_t t = 0; t < idx.size() / 3; ++t) {
        Vec3 f = meshchecks::FaceNormal(m, subMesh, t);
        // Ear clipping can leave triangles with practically no area. Their direction is noise, and
        // normalising a zero vector gives non-numbers, so they are left out of the facing check.
        if (glm::length(f) > 1e-6f) {
            EXPECT_GT(glm::dot(glm::normalize(f), facing), 0.999f) << t;
        }
    }
    // The bounds start inside out so that the first vertex replaces both. They run over the whole
    // sub-mesh, so several loops are measured together.
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto i : idx) {
        EXPECT_LT(glm::distance(m.Normals()[i], facing), 1e-5f);
        lo = glm::min(lo, m.Uv()[i]);
        hi = glm::max(hi, m.Uv()[i]);
    }
    EXPECT_NEAR(lo.x, 0, 1e-5f);
    EXPECT_NEAR(lo.y, 0, 1e-5f);
    EXPECT_NEAR(hi.x, 1, 1e-5f);
    EXPECT_NEAR(hi.y, 1, 1e-5f);
}

}  // namespace

TEST(MeshCutZ, BoxCutsIntoTwoClosedBoxes) {
    Mesh box = MeshPrimitives::Box(Vec3(2, 2, 2));
    Mesh front, back;
    LogCapture log;
    ASSERT_TRUE(MeshCutZ::Cut(box, Plane(Vec3(1, 0, 0), 0), 1, front, back));
    EXPECT_EQ(log.Entries().size(), 0u);
    for (const Mesh* m : {&front, &back}) {
        EXPECT_EQ(m->SubMeshCount(), 2);
        EXPECT_EQ(OpenEdges(*m), "");
        // Half of the 2 x 2 x 2 box's volume of 8.
        EXPECT_NEAR(Volume(*m), 4, 1e-4f);
        EXPECT_EQ(Islands(*m, 1), 1);
        // The cap is the full 2 x 2 section. The face diagonals cross the plane mid-face, so its
        // outline has eight points (four on the sides) and ear clipping makes six triangles.
        EXPECT_NEAR(Area(*m, 1), 4, 1e-4f);
        EXPECT_EQ(m->Indices(1).size(), 18u);
        EXPECT_EQ(m->Validate(), "");
    }
    EXPECT_NEAR(front.Bounds().center.x, 0.5f, 1e-5f);
    EXPECT_NEAR(back.Bounds().center.x, -0.5f, 1e-5f);
    // A cap faces out of the piece it closes, so the front's cap looks against the plane's normal
    // and the back's along it.
    ExpectCap(front, 1, Vec3(-1, 0, 0));
    ExpectCap(back, 1, Vec3(1, 0, 0));
    // The source is untouched.
    EXPECT_EQ(box.VertexCount(), 24);
    EXPECT_EQ(box.SubMeshCount(), 1);
}

TEST(MeshCutZ, PlaneThatMissesLeavesTheWholeMeshOnOneSide) {
    Mesh box = MeshPrimitives::Box(Vec3(1, 1, 1));
    struct Case { Plane plane; bool allFront; };
    // The box spans -0.5..0.5. With distance 5 its corners lie 4.5 to 5.5 in front of the plane;
    // with -5 they lie as far behind it.
    const Case cases[] = {
        {Plane(Vec3(0, 1, 0), 5), true},
        {Plane(Vec3(0, 1, 0), -5), false},
        {Plane(Vec3(1, 0, 0), -0.5f), false},  // through the +x face: on the plane counts as back
    };
    for (const auto& c : cases) {
        Mesh front, back;
        ASSERT_TRUE(MeshCutZ::Cut(box, c.plane, 3, front, back));
        const Mesh& whole = c.allFront ? front : back;
        const Mesh& none = c.allFront ? back : front;
        EXPECT_EQ(whole.VertexCount(), 24);
        EXPECT_EQ(whole.Indices(0).size(), 36u);
        EXPECT_EQ(none.VertexCount(), 0);
        for (const Mesh* m : {&front, &back}) {
            // Cap sub-mesh 3 makes sub-meshes 0 to 3 exist on both sides, even where nothing was
            // cut.
            EXPECT_EQ(m->SubMeshCount(), 4);
            for (int s = 1; s < 4; ++s) EXPECT_TRUE(m->Indices(s).empty());
        }
    }
}

TEST(MeshCutZ, TwoPlacesGiveTwoCapLoopsOnEachSide) {
    // A U: two prongs standing on a bar, each a closed box; the plane crosses only the prongs.
    Mesh u = Merge({Moved(MeshPrimitives::Box(Vec3(2, 0.5f, 1)), Vec3(0, -0.75f, 0)),
                    Moved(MeshPrimitives::Box(Vec3(0.5f, 1.5f, 1)), Vec3(-0.75f, 0.25f, 0)),
                    Moved(MeshPrimitives::Box(Vec3(0.5f, 1.5f, 1)), Vec3(0.75f, 0.25f, 0))});
    Mesh front, back;
    // The plane lies at y = 0.5. The prongs reach from -0.5 to 1, so 0.5 of their height ends up
    // in front, with a section of 0.5 x 1 each.
    ASSERT_TRUE(MeshCutZ::Cut(u, Plane(Vec3(0, 1, 0), -0.5f), 1, front, back));
    EXPECT_EQ(Islands(front, 1), 2);
    EXPECT_EQ(Islands(back, 1), 2);
    // The back would not pass this check: the bar and the prongs have whole edges in common, such
    // as the one at x = -1, y = -0.5, which would count twice in one direction.
    EXPECT_EQ(OpenEdges(front), "");
    EXPECT_NEAR(Area(front, 1), 2 * 0.5f, 1e-4f);
    ExpectCap(back, 1, Vec3(0, 1, 0));
    EXPECT_NEAR(Volume(front) + Volume(back), Volume(u), 1e-4f);
    EXPECT_NEAR(Volume(front), 2 * 0.5f * 0.5f, 1e-4f);
}

TEST(MeshCutZ, CurvedMeshesStayClosedAndKeepTheirVolume) {
    struct Case { const char* name; Mesh mesh; Plane plane; };
    const Case cases[] = {
        {"sphere", MeshPrimitives::Sphere(1, 24, 12), Plane(Vec3(0, 1, 0), 0.1f)},
        {"sphere tilted", MeshPrimitives::Sphere(1, 24, 12), Plane::FromNormalAndPoint(Vec3(1, 2, 3), Vec3(0.2f, 0, 0))},
        {"capsule", MeshPrimitives::Capsule(0.3f, 2, 0.3f, 16, 6), Plane::FromNormalAndPoint(Vec3(0.3f, 1, 0), Vec3(0, 0.4f, 0))},
        {"capsule flat", MeshPrimitives::Capsule(0.3f, 2, 0.3f, 12, 4, {0, 1}, {0, 1}, MeshPrimitives::Shading::Flat),
         Plane::FromNormalAndPoint(Vec3(0, -1, 0.2f), Vec3(0, -0.3f, 0))},
        {"capsule lengthwise", MeshPrimitives::Capsule(0.3f, 2, 0.1f, 12, 3), Plane(Vec3(1, 0, 0), 0.05f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh front, back;
        LogCapture log;
        ASSERT_TRUE(MeshCutZ::Cut(c.mesh, c.plane, 1, front, back));
        EXPECT_EQ(log.Entries().size(), 0u);
        EXPECT_EQ(OpenEdges(front), "");
        EXPECT_EQ(OpenEdges(back), "");
        EXPECT_GT(Volume(front), 0);
        EXPECT_GT(Volume(back), 0);
        EXPECT_NEAR(Volume(front) + Volume(back), Volume(c.mesh), 1e-3f);
        EXPECT_EQ(Islands(front, 1), 1);
        // ExpectCap compares against unit vectors, while some of these planes are built from
        // longer normals such as (1, 2, 3).
        Vec3 n = glm::normalize(c.plane.normal);
        ExpectCap(front, 1, -n);
        ExpectCap(back, 1, n);
        // Points created by the cut lie on the plane itself, so rounding may put them slightly on
        // the other side.
        for (const Vec3& p : front.Positions()) EXPECT_GE(c.plane.GetDistanceToPoint(p), -1e-5f);
        for (const Vec3& p : back.Positions()) EXPECT_LE(c.plane.GetDistanceToPoint(p), 1e-5f);
    }
}

TEST(MeshCutZ, CuttingACutPieceAddsToItsCapSubMesh) {
    Mesh front, back, again, rest;
    ASSERT_TRUE(MeshCutZ::Cut(MeshPrimitives::Box(Vec3(2, 2, 2)), Plane(Vec3(1, 0, 0), 0), 1, front, back));
    const size_t firstCap = front.Indices(1).size();
    // The second cut is at y = 0 through the half with x in 0..1, leaving a 1 x 1 x 2 block of
    // volume 2 on either side.
    ASSERT_TRUE(MeshCutZ::Cut(front, Plane(Vec3(0, 1, 0), 0), 1, again, rest));
    EXPECT_EQ(again.SubMeshCount(), 2);
    EXPECT_EQ(OpenEdges(again), "");
    EXPECT_EQ(OpenEdges(rest), "");
    EXPECT_NEAR(Volume(again), 2, 1e-4f);
    EXPECT_GT(again.Indices(1).size(), firstCap / 2);
    // The old cap was halved and the new one added to the same sub-mesh: 2 x 1 plus 1 x 2.
    EXPECT_NEAR(Area(again, 1), 2 + 2, 1e-4f);
}

TEST(MeshCutZ, OpenMeshCutLeavesFiniteCapCoordinates) {
    // A flat sheet has no inside: the cut is a straight open chain and its "cap" has no width.
    Mesh sheet = MeshPrimitives::Plane(2, 2, 4);
    Mesh front, back;
    ASSERT_TRUE(MeshCutZ::Cut(sheet, Plane(Vec3(1, 0, 0), -0.1f), 1, front, back));
    EXPECT_GT(front.Indices(0).size(), 0u);
    EXPECT_GT(back.Indices(0).size(), 0u);
    for (const Mesh* m : {&front, &back}) {
        // Fitting coordinates to 0..1 means dividing by the loop's extent, which is zero across a
        // straight chain; isfinite rejects both infinities and non-numbers.
        for (const Vec2& uv : m->Uv()) EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
        EXPECT_EQ(m->Validate(), "");
    }
    EXPECT_NEAR(Area(front, 0) + Area(back, 0), 4, 1e-4f);
}

TEST(MeshCutZ, MeshesWithoutEveryAttributeAreRefused) {
    Mesh box = MeshPrimitives::Box(Vec3(1, 1, 1));
    Mesh noTangents = box;
    noTangents.SetTangents({});
    Mesh badIndex = box;
    badIndex.SetIndices(0, {0, 1, 99});
    struct Case { const Mesh* mesh; int cap; };
    // One case per reason to refuse: a missing attribute, an index of 99 with just 24 vertices,
    // and a negative cap sub-mesh.
    const Case cases[] = {{&noTangents, 1}, {&badIndex, 1}, {&box, -1}};
    for (const auto& c : cases) {
        // The outputs start out as full boxes, so finding them empty below shows that a refused
        // cut clears them.
        Mesh front = box, back = box;
        LogCapture log;
        EXPECT_FALSE(MeshCutZ::Cut(*c.mesh, Plane(Vec3(0, 1, 0), 0), c.cap, front, back));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot cut"));
        EXPECT_EQ(front.VertexCount(), 0);
        EXPECT_EQ(back.VertexCount(), 0);
        // Cap 1 still yields 2 sub-meshes; cap -1 would yield 0 and is raised to 1.
        EXPECT_EQ(front.SubMeshCount(), std::max(c.cap + 1, 1));
    }
    // A mesh without vertices is cut into two empty meshes.
    Mesh empty, front, back;
    EXPECT_TRUE(MeshCutZ::Cut(empty, Plane(Vec3(0, 1, 0), 0), 1, front, back));
    EXPECT_EQ(front.VertexCount() + back.VertexCount(), 0);
    EXPECT_EQ(back.SubMeshCount(), 2);
}

TEST(MeshCutZ, RepeatedCutsReuseThePooledArrays) {
    Mesh sphere = MeshPrimitives::Sphere(1, 32, 16);
    Mesh front, back;
    // A first cut fills the pools, so the counts taken next are a baseline for the repeats.
    MeshCutZ::Cut(sphere, Plane(Vec3(0, 1, 0), 0), 1, front, back);
    const size_t freeFloats = ArrayPool<float>::Shared().FreeCount();
    const size_t freeVec3 = ArrayPool<Vec3>::Shared().FreeCount();
    // Distances 0 to 0.4 all pass through the unit sphere, so every round does a real cut. An
    // array not handed back would lower the free count, and an extra one allocated and returned
    // would raise it.
    for (int i = 0; i < 5; ++i) MeshCutZ::Cut(sphere, Plane(Vec3(0, 1, 0), 0.1f * i), 1, front, back);
    EXPECT_EQ(ArrayPool<float>::Shared().FreeCount(), freeFloats);
    EXPECT_EQ(ArrayPool<Vec3>::Shared().FreeCount(), freeVec3);
    // Without this, equal counts could also mean that the pool was never used.
    EXPECT_GT(freeVec3, 0u);
}
