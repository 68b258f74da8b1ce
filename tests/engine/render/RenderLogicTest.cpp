// The GL-free parts of the renderer: render-scale sizing, trail points, and the debug lines of
// the physics world's shapes.
#include "engine/core/Log.h"
#include "engine/physics/DebugShape.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace engine;

namespace {

TEST(RenderQuality, ScaledSizeRoundsEachSideAndStaysInsideTheGpuLimit) {
    struct Case {
        int w, h;
        float scale;
        int maxSide, outW, outH;
    } cases[] = {
        {540, 960, 1.0f, 8192, 540, 960},   {540, 960, 0.5f, 8192, 270, 480}, {540, 960, 0.75f, 8192, 405, 720},
        {541, 961, 0.5f, 8192, 271, 481},   {540, 960, 0.01f, 8192, 54, 96},  // clamped to 0.1
        {5, 7, 0.1f, 8192, 1, 1},          {0, 0, 1.0f, 8192, 1, 1},          {-3, 100, 1.0f, 8192, 1, 100},
        {4000, 2000, 2.0f, 4096, 4096, 2048},  // shrunk alike
        {540, 960, 2.0f, 0, 1080, 1920},    // no limit known
    };
    // Halves round up: 541 * 0.5 = 270.5 gives 271. A side never falls below 1, even for zero or
    // negative input. Past the limit both sides shrink by one factor: 4000 x 2000 at 2.0 is 8000 x
    // 4000, and 4096 / 8000 = 0.512 makes it 4096 x 2048.
    for (auto& c : cases) {
        RenderQuality::SetRenderScale(c.scale);
        int w = 0, h = 0;
        RenderQuality::ScaledSize(c.w, c.h, c.maxSide, w, h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " at " << c.scale;
    }
    RenderQuality::SetRenderScale(0.5f);
    // NaN is ignored, so the scale set just before stays.
    RenderQuality::SetRenderScale(std::nanf(""));
    EXPECT_EQ(RenderQuality::RenderScale(), 0.5f);
    // The scale is static and outlives the test, so it is put back to 1.
    RenderQuality::SetRenderScale(1.0f);
}

TEST(TrailRenderer, DropsPointsByDistanceAndAgesThemOutEvenWhenNotEmitting) {
    TrailRenderer trail;
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    trail.Step({0, 0, 0}, 0.0f);
    trail.Step({0, 0, 0.05f}, 0.1f);  // too close: no point
    trail.Step({0, 0, 0.2f}, 0.2f);
    trail.Step({0, 0, 0.4f}, 0.4f);
    // The points are those of times 0, 0.2 and 0.4. The step at 0.1 had moved only 0.05, less than
    // minVertexDistance.
    ASSERT_EQ(trail.Points().size(), 3u);
    EXPECT_EQ(trail.Points().back().position, Vec3(0, 0, 0.4f));
    trail.Step({0, 0, 0.6f}, 0.65f);  // the first one is now older than 0.5 s
    // Still three: the point of time 0 is 0.65 old and goes, the one of 0.2 is 0.45 old and stays,
    // and the new one joins.
    ASSERT_EQ(trail.Points().size(), 3u);
    EXPECT_EQ(trail.Points().front().position, Vec3(0, 0, 0.2f));
    trail.emitting = false;
    trail.Step({0, 0, 2}, 0.8f);
    // At 0.8 the point of 0.2 is 0.6 old and goes. Those of 0.4 and 0.65 remain, and nothing is
    // added while emitting is off.
    EXPECT_EQ(trail.Points().size(), 2u);
    trail.Step({0, 0, 3}, 2.0f);
    EXPECT_TRUE(trail.Points().empty());
    trail.emitting = true;
    trail.Step({0, 0, 3}, 2.1f);
    // The position has not changed since the last step, but an empty trail has no earlier point to
    // keep a distance from.
    EXPECT_EQ(trail.Points().size(), 1u);
    trail.Clear();
    EXPECT_TRUE(trail.Points().empty());
}

TEST(Texture2D, PngRoundTripsAndHugeHeadersAreRefusedBeforeAnyPixelIsAllocated) {
    // Six RGBA pixels for a 3 x 2 picture. The partly transparent ones check that colour and alpha
    // come back unchanged.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8};
    std::string file = testing::TempDir() + "/zb_roundtrip.png";
    ASSERT_TRUE(Texture2D::WritePng(file, 3, 2, px));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<std::uint8_t> back;
    std::string error;
    ASSERT_TRUE(Texture2D::DecodePng(bytes, w, h, back, error)) << error;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, px);

    // A valid header that claims 20000 x 20000 pixels (1.6 GB) and nothing else.
    const std::string bomb("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x4e\x20\x00\x00\x4e\x20"
                           "\x08\x06\x00\x00\x00\xe3\x70\x46\x39\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x40\x05"
                           "\x00\x00\x10\x00\x01\x39\xbd\x8f\x65\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 68);
    // Emptied so that the check below shows that the refused call put no pixels into it.
    back.clear();
    EXPECT_FALSE(Texture2D::DecodePng(bomb, w, h, back, error));
    // The size in the message shows that the header's dimensions caused the refusal, not the lack
    // of pixel data.
    EXPECT_NE(error.find("20000 x 20000"), std::string::npos) << error;
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(Texture2D::DecodePng("not a png", w, h, back, error));
    {
        LogCapture log;  // too few pixels for the size: one error, no file
        // 4 x 4 RGBA needs 64 bytes and px has 24.
        EXPECT_FALSE(Texture2D::WritePng(file + ".short.png", 4, 4, px));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

// DebugDraw keeps its lines and its switch in static state, so each test starts cleared and
// enabled and leaves it cleared and off.
class DebugShapeLines : public ::testing::Test {
protected:
    void SetUp() override {
        DebugDraw::Clear();
        DebugDraw::SetEnabled(true);
    }
    void TearDown() override {
        DebugDraw::Clear();
        DebugDraw::SetEnabled(false);
    }
    // Largest extent of the drawn lines along a world axis, measured from a point.
    static float Reach(const Vec3& from, const Vec3& axis) {
        // Starting at 0 means that the result is never negative and that no lines at all also give
        // 0.
        float m = 0;
        for (auto& l : DebugDraw::Lines()) m = std::max({m, glm::dot(l.a - from, axis), glm::dot(l.b - from, axis)});
        return m;
    }
};

TEST_F(DebugShapeLines, ShapesAreDrawnAtTheirWorldPosesAndSizes) {
    const Quat tilt = math::AngleAxis(90, {0, 0, 1});  // the pose's y turns to world -x
    DebugShape capsule;
    capsule.type = DebugShape::Type::Capsule;
    capsule.position = {1, 2, 3};
    capsule.rotation = tilt;
    capsule.radius = 0.25f;
    capsule.cylinderHeight = 1.0f;
    DebugDraw::WireShape(capsule, DebugDraw::ShapeColor(capsule));
    ASSERT_FALSE(DebugDraw::Lines().empty());
    // The capsule's axis now lies along world x: 1.0 / 2 + 0.25 = 0.75 each way, and only the
    // radius of 0.25 across it.
    EXPECT_NEAR(Reach(capsule.position, {-1, 0, 0}), 0.75f, 1e-3f);  // half the cylinder plus the cap
    EXPECT_NEAR(Reach(capsule.position, {1, 0, 0}), 0.75f, 1e-3f);
    EXPECT_NEAR(Reach(capsule.position, {0, 1, 0}), 0.25f, 1e-3f);

    DebugDraw::Clear();
    DebugShape box;
    box.type = DebugShape::Type::Box;
    box.position = {0, 5, 0};
    box.rotation = tilt;
    box.halfExtents = {1, 2, 3};
    DebugDraw::WireShape(box, {1, 1, 1, 1});
    // One line for each edge of the box.
    EXPECT_EQ(DebugDraw::Lines().size(), 12u);
    // The tilt swaps two half extents: the local y of 2 now reaches along world x and the local x
    // of 1 along world y, while z keeps its 3.
    EXPECT_NEAR(Reach(box.position, {1, 0, 0}), 2.0f, 1e-4f);
    EXPECT_NEAR(Reach(box.position, {0, 1, 0}), 1.0f, 1e-4f);
    EXPECT_NEAR(Reach(box.position, {0, 0, 1}), 3.0f, 1e-4f);

    DebugDraw::Clear();
    DebugShape mesh;
    mesh.type = DebugShape::Type::TriangleMesh;
    mesh.position = {0, 1, 0};
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.indices = {0, 1, 2, 0, 1, 7, 2};  // a bad triangle and a stray index are skipped
    DebugDraw::WireShape(mesh, {1, 1, 1, 1});
    // Only 0, 1, 2 is drawn, as three edges. Index 7 is past the three vertices, and the last 2
    // does not complete a triangle.
    ASSERT_EQ(DebugDraw::Lines().size(), 3u);
    // Vertex 0 is the local origin, so it lands on the mesh's position.
    EXPECT_EQ(DebugDraw::Lines()[0].a, Vec3(0, 1, 0));

    DebugDraw::Clear();
    DebugDraw::SetEnabled(false);
    DebugDraw::WireShape(box, {1, 1, 1, 1});
    EXPECT_TRUE(DebugDraw::Lines().empty());
}

TEST_F(DebugShapeLines, ColoursTellTriggersStaticAndSleepingApart) {
    // The flags pile up on one shape, so this also checks which one wins: static shows over
    // sleeping, and trigger over both.
    DebugShape s;
    Vec4 moving = DebugDraw::ShapeColor(s);
    s.isSleeping = true;
    Vec4 sleeping = DebugDraw::ShapeColor(s);
    s.isStatic = true;
    Vec4 fixed = DebugDraw::ShapeColor(s);
    s.isTrigger = true;
    Vec4 trigger = DebugDraw::ShapeColor(s);
    EXPECT_NE(moving, sleeping);
    EXPECT_NE(sleeping, fixed);
    EXPECT_NE(fixed, trigger);
    EXPECT_NE(moving, trigger);
}

}  // namespace
