#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/mesh/MeshCutZ.h"

using namespace game;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vec2;
using engine::Vec3;
using Edge = MeshCutZ::Edge;
using Vertex2D = MeshCutZ::Vertex2D;

namespace {

// A builder holding the given points as vertices 0..n-1, with room for their clones and caps.
struct Fixture {
    engine::Mesh source;
    MeshCutZ::MeshBuffer buffer{source};
    int edges[1] = {0};
    MeshCutZ::MeshMaker maker;

    explicit Fixture(const std::vector<Vec3>& points, int edgeCount = 16)
        : maker(buffer, 0, static_cast<int>(points.size()) + 2 * edgeCount, edgeCount, std::span<const int>(edges, 0)) {
        for (const Vec3& p : points) maker.AddVertex(MeshCutZ::Vertex(p, Vec2(0), Vec3(0), engine::Vec4(0)));
    }
};

std::vector<Vertex2D> Polygon(const std::vector<Vec2>& pts) {
    std::vector<Vertex2D> v;
    for (size_t i = 0; i < pts.size(); ++i) v.push_back({static_cast<int>(i), pts[i]});
    return v;
}

}  // namespace

TEST(MeshCutZEdges, ChainsEdgesByPositionInAnyOrder) {
    // A square whose corners appear twice (as crossing points of neighbouring triangles do),
    // edges given out of order, plus a zero-length edge that is dropped.
    Fixture f({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {5, 5, 5}});
    const Edge edges[] = {{4, 5}, {0, 1}, {8, 8}, {6, 7}, {2, 3}};
    LogCapture log;
    MeshCutZ::Loops loops = MeshCutZ::ConnectEdges(f.maker, edges, 5);
    EXPECT_EQ(log.Entries().size(), 0u);
    ASSERT_EQ(loops.count, 1);
    auto loop = loops.Loop(0);
    ASSERT_EQ(loop.size(), 4u);
    // Every loop vertex is a fresh clone. The first edge starts the chain, the edge from its
    // tail is appended, the edge to its head is put before it and the last edge closes it.
    const Vec3 expected[] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(loop[i], 9);
        EXPECT_EQ(f.maker.positions[static_cast<size_t>(loop[i])], expected[i]) << i;
    }
}

TEST(MeshCutZEdges, ReportsDuplicatesBranchesAndMerges) {
    struct Case { std::vector<Edge> edges; const char* warning; };
    // Points 0 and 1 start the chain 0 -> 1; the other points are apart from everything.
    const Case cases[] = {
        {{{0, 1}, {0, 1}}, "辺重複"},
        {{{0, 1}, {0, 2}}, "分岐がある"},
        {{{0, 1}, {3, 1}}, "合流がある"},
    };
    for (const auto& c : cases) {
        Fixture f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        LogCapture log;
        MeshCutZ::Loops loops = MeshCutZ::ConnectEdges(f.maker, c.edges, static_cast<int>(c.edges.size()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.warning;
        EXPECT_EQ(loops.count, 0);  // what is left is a single edge, no loop
    }
}

TEST(MeshCutZEdges, EarClippingHandlesConcaveLoopsEitherWay) {
    // An L and a notched square, clockwise and counter-clockwise.
    const std::vector<std::vector<Vec2>> shapes = {
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {1.5f, 1}, {1, 3}, {0, 3}},
    };
    for (const auto& shape : shapes) {
        for (bool reversed : {false, true}) {
            std::vector<Vec2> pts = shape;
            if (reversed) std::reverse(pts.begin(), pts.end());
            std::vector<Vec3> points;
            for (const Vec2& p : pts) points.emplace_back(p.x, p.y, 0);
            Fixture f(points);
            auto poly = Polygon(pts);
            LogCapture log;
            MeshCutZ::Triangulation(poly, f.maker, 0);
            EXPECT_EQ(log.Entries().size(), 0u);
            ASSERT_EQ(f.maker.indexCounts[0], 3 * static_cast<int>(pts.size() - 2));
            // Signed areas add up to the polygon's: every triangle keeps the loop's turning sense.
            float polygon = 0, sum = 0;
            for (size_t i = 0; i < pts.size(); ++i) polygon += MeshCutZ::Cross2D(pts[i], pts[(i + 1) % pts.size()]) * 0.5f;
            for (int t = 0; t < f.maker.indexCounts[0]; t += 3) {
                Vec2 a = pts[f.maker.indicesList[static_cast<size_t>(t)]];
                Vec2 b = pts[f.maker.indicesList[static_cast<size_t>(t) + 1]];
                Vec2 c = pts[f.maker.indicesList[static_cast<size_t>(t) + 2]];
                float area = MeshCutZ::Cross2D(b - a, c - a) * 0.5f;
                EXPECT_GE(area * polygon, 0);
                sum += area;
            }
            EXPECT_NEAR(sum, polygon, 1e-5f);
        }
    }
}

TEST(MeshCutZEdges, FarthestPointAndPointInTriangle) {
    auto poly = Polygon({{0, 0}, {3, 0}, {0, -3}, {1, 1}, {0.5f, 0}});
    EXPECT_EQ(MeshCutZ::FindMostFarPoint(poly), 1);  // the first of the two at distance 3
    // Vertex 3 (1, 1) is outside triangle 0, 1, 2; vertex 4 lies on its edge and does not count.
    EXPECT_FALSE(MeshCutZ::ContainsOtherPointInTriangle(poly, 0, 1, 2));
    poly[4].pos = Vec2(0.5f, -0.5f);
    EXPECT_TRUE(MeshCutZ::ContainsOtherPointInTriangle(poly, 0, 1, 2));
}

TEST(MeshCutZEdges, SelfCrossingLoopStopsWithAnErrorAndKeepsItsTriangles) {
    // After one ear this crossing outline has no corner left that turns the right way and holds
    // no other point.
    std::vector<Vec2> pts = {{-3, -3}, {3, 1}, {3, -2}, {-1, -2}, {1, 0}};
    std::vector<Vec3> points;
    for (const Vec2& p : pts) points.emplace_back(p.x, p.y, 0);
    Fixture f(points);
    auto poly = Polygon(pts);
    LogCapture log;
    MeshCutZ::Triangulation(poly, f.maker, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Triangulation failed"));
    EXPECT_EQ(f.maker.indexCounts[0], 3);
}
