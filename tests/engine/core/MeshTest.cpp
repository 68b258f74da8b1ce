/*
 * Checks the mesh container's bookkeeping and the shapes built from code. The first test sets bad
 * indices and attributes one at a time and expects Validate to object; the others build a box,
 * spheres, capsules and a plane and compare counts, bounds or volume with numbers worked out from
 * the arguments. Two helpers hold the rules the shapes share, on attributes, winding and the
 * direction of normals.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshPrimitives.h"
#include "game/mesh/MeshChecks.h"

#include <cmath>

using namespace engine;
using meshchecks::OpenEdges;
using meshchecks::Volume;

namespace {

constexpr float kPi = 3.14159265f;

// Attributes complete, normals and tangents unit and perpendicular, every face's winding agreeing
// with its vertex normals.
void ExpectWellFormed(const Mesh& m) {
    EXPECT_EQ(m.Validate(), "");
    // These asserts leave only this helper, not the calling test. They come before the loops
    // because those index the attribute arrays by vertex.
    ASSERT_EQ(m.Uv().size(), m.Positions().size());
    ASSERT_EQ(m.Normals().size(), m.Positions().size());
    ASSERT_EQ(m.Tangents().size(), m.Positions().size());
    for (int i = 0; i < m.VertexCount(); ++i) {
        EXPECT_NEAR(glm::length(m.Normals()[i]), 1, 1e-4f) << i;
        EXPECT_NEAR(glm::length(Vec3(m.Tangents()[i])), 1, 1e-4f) << i;
        EXPECT_NEAR(glm::dot(m.Normals()[i], Vec3(m.Tangents()[i])), 0, 1e-4f) << i;
        EXPECT_EQ(std::fabs(m.Tangents()[i].w), 1) << i;
    }
    const auto& idx = m.Indices(0);
    for (size_t t = 0; t < idx.size() / 3; ++t) {
        Vec3 face = meshchecks::FaceNormal(m, 0, t);
        EXPECT_GT(glm::length(face), 0) << "degenerate triangle " << t;
        // Triangle t has its corners at indices 3t to 3t+2. A face whose winding is reversed gives
        // a negative dot product here.
        for (int k = 0; k < 3; ++k) EXPECT_GT(glm::dot(face, m.Normals()[idx[3 * t + k]]), 0) << t;
    }
}

// For shapes that are convex around the origin: every vertex normal points away from it.
void ExpectNormalsOutward(const Mesh& m) {
    for (int i = 0; i < m.VertexCount(); ++i) EXPECT_GT(glm::dot(m.Normals()[i], m.Positions()[i]), 0) << i;
}

}  // namespace

TEST(Mesh, SubMeshesAndBounds) {
    Mesh m;
    EXPECT_EQ(m.SubMeshCount(), 1);
    m.SetPositions({{1, 2, 3}, {-1, 0, 5}, {3, 2, 1}});
    m.SetSubMeshCount(3);
    m.SetIndices(2, {0, 1, 2});
    EXPECT_EQ(m.TriangleCount(), 1);
    m.RecalculateBounds();
    // x runs from -1 to 3, y from 0 to 2, z from 1 to 5; the extents are half of those sizes.
    EXPECT_EQ(m.Bounds().center, Vec3(1, 1, 3));
    EXPECT_EQ(m.Bounds().extents, Vec3(2, 1, 2));
    EXPECT_EQ(m.Validate(), "");

    LogCapture log;
    // With three sub-meshes the highest index is 2. Writing to 3 logs an error, while reading 7
    // just gives an empty list.
    m.SetIndices(3, {0, 1, 2});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sub-mesh 3"));
    EXPECT_TRUE(m.Indices(7).empty());
    // Three vertices allow indices 0 to 2. After this come an index count that is no multiple of
    // three and, with the indices emptied again, one normal for three vertices.
    m.SetIndices(0, {0, 1, 3});
    EXPECT_NE(m.Validate(), "");
    m.SetIndices(0, {0, 1});
    EXPECT_NE(m.Validate(), "");
    m.SetIndices(0, {});
    m.SetNormals({{0, 1, 0}});
    EXPECT_NE(m.Validate(), "");
    m.Clear();
    m.RecalculateBounds();
    EXPECT_EQ(m.VertexCount(), 0);
    EXPECT_EQ(m.SubMeshCount(), 1);
    EXPECT_EQ(m.Bounds().extents, Vec3(0));
}

TEST(MeshPrimitives, BoxIsClosedWithFourVerticesPerFace) {
    Mesh box = MeshPrimitives::Box(Vec3(2, 4, 6));
    // Corners are not shared between faces, as each face needs its own normal: 6 * 4 vertices, 6 *
    // 2 triangles.
    EXPECT_EQ(box.VertexCount(), 24);
    EXPECT_EQ(box.TriangleCount(), 12);
    ExpectWellFormed(box);
    ExpectNormalsOutward(box);
    EXPECT_EQ(OpenEdges(box), "");
    EXPECT_NEAR(Volume(box), 48, 1e-3f);
    EXPECT_EQ(box.Bounds().extents, Vec3(1, 2, 3));
    for (const Vec2& uv : box.Uv()) EXPECT_TRUE((uv.x == 0 || uv.x == 1) && (uv.y == 0 || uv.y == 1));
}

TEST(MeshPrimitives, SphereIsClosed) {
    Mesh s = MeshPrimitives::Sphere(2, 16, 8);
    // The grid has one column and one row more than its segments, 17 * 9. At the poles a segment
    // has one triangle instead of two, which leaves 16 * (2 * 8 - 2) = 224.
    EXPECT_EQ(s.VertexCount(), 17 * 9);
    EXPECT_EQ(s.TriangleCount(), 2 * 16 * 7);
    ExpectWellFormed(s);
    ExpectNormalsOutward(s);
    EXPECT_EQ(OpenEdges(s), "");
    for (const Vec3& p : s.Positions()) EXPECT_NEAR(glm::length(p), 2, 1e-4f);
    EXPECT_NEAR(Volume(MeshPrimitives::Sphere(1, 64, 32)), 4.0f / 3 * kPi, 0.02f);
    // Too few segments fall back to the smallest sphere there is, with a warning.
    LogCapture log;
    // Six triangles is what 3 segments around and 2 rings give; both arguments were too small,
    // hence two warnings.
    EXPECT_EQ(MeshPrimitives::Sphere(1, 1, 0).TriangleCount(), 2 * 3 * 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(MeshPrimitives, CapsuleIsClosedInEveryShape) {
    struct Case { float radius, height, rounding; int around, rings; MeshPrimitives::Shading shading; int triangles; };
    using S = MeshPrimitives::Shading;
    // height includes the ends. In the first case an end is 24 + 9 * 48 = 456 triangles, so both
    // ends and the body make 960. The body strip is absent where the rounding at both ends uses up
    // the height.
    const Case cases[] = {
        // Rounded ends: per end one pole fan plus rings-1 quad strips, and the body strip.
        {0.5f, 3, 0.5f, 24, 10, S::Smooth, 2 * (24 + 9 * 48) + 48},
        {0.5f, 3, 0.5f, 12, 4, S::Flat, 2 * (12 + 3 * 24) + 24},
        {0.3f, 2, 0.1f, 8, 3, S::Smooth, 2 * (8 + 2 * 16) + 16},     // squashed ends
        {0.5f, 1, 0.5f, 8, 4, S::Smooth, 2 * (8 + 3 * 16)},          // no straight body left
        {0.5f, 2, 0, 8, 2, S::Smooth, 2 * (8 + 16) + 16},            // flat discs
        {0.5f, 2, 0, 8, 1, S::Flat, 2 * 8 + 16},
        {0.5f, 1, 5, 8, 2, S::Smooth, 2 * (8 + 16)},                 // rounding clamped to half the height
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.height << " " << c.rounding << " " << c.around);
        Mesh m = MeshPrimitives::Capsule(c.radius, c.height, c.rounding, c.around, c.rings, {0, 1}, {0, 1}, c.shading);
        EXPECT_EQ(m.TriangleCount(), c.triangles);
        ExpectWellFormed(m);
        ExpectNormalsOutward(m);
        EXPECT_EQ(OpenEdges(m), "");
        EXPECT_GT(Volume(m), 0);
        EXPECT_NEAR(m.Bounds().extents.y, c.height * 0.5f, 1e-5f);
        EXPECT_NEAR(m.Bounds().extents.x, c.radius, 1e-5f);
        if (c.shading == S::Flat) {
            // Flat shading needs one normal per triangle, so no vertex is shared.
            EXPECT_EQ(m.VertexCount(), 3 * m.TriangleCount());
        }
    }
    // A round-ended capsule is a cylinder plus a sphere.
    Mesh fine = MeshPrimitives::Capsule(0.5f, 3, 0.5f, 96, 32);
    // The straight part is 3 - 2 * 0.5 = 2 high: about 1.571 for the cylinder plus 0.524 for the
    // sphere.
    EXPECT_NEAR(Volume(fine), kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f, 0.01f);
}

TEST(MeshPrimitives, CapsuleTextureSpansTheGivenRanges) {
    Mesh m = MeshPrimitives::Capsule(0.5f, 2, 0.3f, 8, 3, {0.25f, 0.5f}, {1, 0});
    float uMin = 9, uMax = -9;
    for (const Vec2& uv : m.Uv()) {
        uMin = std::min(uMin, uv.x);
        uMax = std::max(uMax, uv.x);
        EXPECT_GE(uv.y, 0);
        EXPECT_LE(uv.y, 1);
    }
    EXPECT_FLOAT_EQ(uMin, 0.25f);
    EXPECT_FLOAT_EQ(uMax, 0.5f);
    // v runs from the bottom (vRange.x) to the top (vRange.y).
    for (int i = 0; i < m.VertexCount(); ++i) {
        if (m.Positions()[i].y == -1) {
            EXPECT_FLOAT_EQ(m.Uv()[i].y, 1);
        }
        if (m.Positions()[i].y == 1) {
            EXPECT_FLOAT_EQ(m.Uv()[i].y, 0);
        }
    }
}

TEST(MeshPrimitives, PlaneFacesUp) {
    Mesh p = MeshPrimitives::Plane(4, 2, 3);
    // Three segments per side: 4 * 4 vertices and 3 * 3 * 2 triangles.
    EXPECT_EQ(p.VertexCount(), 16);
    EXPECT_EQ(p.TriangleCount(), 18);
    ExpectWellFormed(p);
    for (size_t t = 0; t < 18; ++t) EXPECT_GT(meshchecks::FaceNormal(p, 0, t).y, 0);
    EXPECT_EQ(p.Bounds().extents, Vec3(2, 0, 1));
}
