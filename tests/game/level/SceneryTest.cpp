// Scenery: the bumpy surface's pyramid mesh over a square and cut to a disc, its collider, and a
// drifting cloud layer whose clouds re-enter the area on their own line of travel.
#include "game/level/LevelFixture.h"

#include "engine/core/Random.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/level/BumpySurface.h"
#include "game/level/Cloud.h"
#include "game/level/Clouds.h"

#include <cmath>

using namespace level_test;
using engine::Vec3;
using game::BumpySurface;
using game::Clouds;

namespace {

// Tests the bumpy surface first as plain mesh data from BuildMesh and then as a component that
// builds its collider when its object becomes active. Clouds are tested through the static
// ReentryPosition with fixed numbers and then as a layer, which needs its fields set before
// CreateClouds and moves only when Step is called. SceneryTest gathers log entries above Info
// level during a test, so that warnings can be counted by their text.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class SceneryTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // Subscribing after the base set-up keeps anything logged there out of the list.
        logId = engine::Log::Subscribe([this](const engine::LogEntry& e) {
            if (e.level != engine::LogLevel::Info) warnings.push_back(e.text);
        });
    }
    void TearDown() override {
        // The callback holds this fixture's pointer and writes to its list, so it has to be
        // removed before the fixture is destroyed.
        engine::Log::Unsubscribe(logId);
        LevelTest::TearDown();
    }
    int WarningsWith(const std::string& text) const {
        int n = 0;
        // An entry counts once however often it holds the text, since the comparison adds 0 or 1.
        for (const auto& w : warnings) n += w.find(text) != std::string::npos;
        return n;
    }
    /// A cloud layer at centre, not yet started.
    Clouds* AddLayer(const Vec3& centre, int amount, float radius) {
        engine::GameObject* g = scene.CreateGameObject("Clouds", levelObject->GetTransform());
        g->GetTransform()->SetPosition(centre);
        auto* c = g->AddComponent<Clouds>();
        c->amount = amount;
        c->radius = radius;
        auto t = std::make_shared<engine::Template>();
        engine::GameObject* root = t->Prototypes().CreateGameObject("Cloud");
        auto* cloud = root->AddComponent<game::Cloud>();
        cloud->sizeMin = {2, 1, 2};
        cloud->sizeMax = {4, 2, 3};
        t->SetRoot(root);
        c->cloudPrefab = t;
        return c;
    }
    std::vector<std::string> warnings;
    int logId = 0;
};

TEST(BumpySurfaceMesh, TheSquareIsAFieldOfPyramids) {
    struct Case {
        int division, vertices, triangles;
    };
    // A division of n gives (n+1)² corners plus n² peaks, and four faces per cell. For n = 5 that
    // is 36 + 25 vertices and 4 · 25 = 100 triangles.
    const Case cases[] = {{1, 4 + 1, 4}, {2, 9 + 4, 16}, {5, 36 + 25, 100}};
    for (const Case& c : cases) {
        const auto b = BumpySurface::BuildMesh(false, 4, c.division, 0.3f);
        EXPECT_EQ(b.vertexCount, c.vertices) << c.division;
        EXPECT_EQ(b.indexCount, 3 * c.triangles) << c.division;
    }
    // Division 1: the corners at the square's corners, the peak over the middle.
    const auto one = BumpySurface::BuildMesh(false, 4, 1, 0.3f);
    EXPECT_EQ(one.GetVertexPos(0), Vec3(-2, 0, -2));
    EXPECT_EQ(one.GetVertexPos(3), Vec3(2, 0, 2));
    // Corners are stored before peaks, so with four corners the single peak has index 4.
    EXPECT_EQ(one.GetVertexPos(4), Vec3(0, 0.3f, 0));
    // The faces go round the cell by corners 0, 1, 3, 2, each with the peak as its middle index.
    // The disc test relies on that position of the peak.
    const std::vector<engine::Mesh::Index> expected = {0, 4, 1, 1, 4, 3, 3, 4, 2, 2, 4, 0};
    EXPECT_EQ(one.indices, expected);
    // Every face of a pyramid points upwards.
    auto mesh = BumpySurface::BuildMesh(false, 4, 3, 0.3f).CreateMesh();
    const auto& p = mesh->Positions();
    const auto& idx = mesh->Indices(0);
    for (size_t i = 0; i < idx.size(); i += 3)
        EXPECT_GT(glm::cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]).y, 0);
    for (const Vec3& n : mesh->Normals()) EXPECT_TRUE(Finite(n));
    EXPECT_EQ(mesh->Validate(), "");
}

TEST(BumpySurfaceMesh, TheDiscDropsCellsAndTrianglesThatReachTheCircle) {
    const float size = 8, r = size / 2;
    const int n = 8;
    const auto disc = BumpySurface::BuildMesh(true, size, n, 0.2f);
    const auto square = BumpySurface::BuildMesh(false, size, n, 0.2f);
    EXPECT_LT(disc.indexCount, square.indexCount);
    EXPECT_GT(disc.indexCount, 0);
    // No kept triangle has a corner on or outside the circle.
    int cells = 0;
    for (size_t i = 0; i < disc.indices.size(); i += 3) {
        // Entries i and i + 2 are the base corners; i + 1 is the peak, which is checked apart.
        for (size_t k : {i, i + 2}) {
            const Vec3 v = disc.GetVertexPos(static_cast<int>(disc.indices[k]));
            // Strictly less: a corner exactly on the circle, such as (4, 0, 0), is already out.
            EXPECT_LT(v.x * v.x + v.z * v.z, r * r);
        }
        const Vec3 peak = disc.GetVertexPos(static_cast<int>(disc.indices[i + 1]));
        EXPECT_FLOAT_EQ(peak.y, 0.2f);
    }
    // Some edge cells keep only part of their four faces: a jagged edge.
    std::map<int, int> facesPerPeak;
    // Each cell has its own peak, so counting triangles per peak index counts the faces a cell has
    // kept.
    for (size_t i = 0; i < disc.indices.size(); i += 3) ++facesPerPeak[static_cast<int>(disc.indices[i + 1])];
    // Cells that lost all four faces have no entry in the map, so this counts those with one to
    // three.
    for (auto& [peak, faces] : facesPerPeak) cells += faces < 4;
    EXPECT_GT(cells, 0);
    // The centre cells are whole.
    const int centrePeak = (n + 1) * (n + 1) + (n / 2) * n + n / 2;
    EXPECT_EQ(facesPerPeak[centrePeak], 4);
}

TEST_F(SceneryTest, TheSurfaceBecomesTheCollisionShapeAndZeroDivisionsWarn) {
    engine::GameObject* g = scene.CreateGameObject("Bumps", levelObject->GetTransform());
    // The mesh is built on activation, so the object stays inactive until the fields are set;
    // otherwise the defaults would be used.
    g->SetActive(false);
    auto* s = g->AddComponent<BumpySurface>();
    s->size = 6;
    s->division = 6;
    s->height = 0.2f;
    g->SetActive(true);
    auto* collider = g->GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->IsInWorld());
    EXPECT_FALSE(collider->Convex());
    // Seven corners a side and 36 peaks for a division of 6.
    EXPECT_EQ(collider->SharedMesh()->VertexCount(), 49 + 36);
    EXPECT_EQ(WarningsWith("MeshCollider"), 0);

    // A ball dropped on it comes to rest on the bumps, not through them.
    engine::GameObject* ball = scene.CreateGameObject("Ball", levelObject->GetTransform());
    ball->GetTransform()->SetPosition({0.3f, 1, 0.2f});
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    ball->AddComponent<engine::Rigidbody>()->SetMass(1);
    // 240 steps are 2 s, time enough to fall and settle.
    StepPhysics(240);
    EXPECT_GT(ball->GetTransform()->Position().y, 0.2f);
    // Resting on top of a peak, the ball's centre would be at 0.2 + 0.25 = 0.45, so 0.5 is above
    // any resting place.
    EXPECT_LT(ball->GetTransform()->Position().y, 0.5f);

    engine::GameObject* flat = scene.CreateGameObject("Flat", levelObject->GetTransform());
    flat->SetActive(false);
    flat->AddComponent<BumpySurface>()->division = 0;
    flat->SetActive(true);
    // With no cells there is no shape to collide with, so no collider is added.
    EXPECT_EQ(flat->GetComponent<engine::MeshCollider>(), nullptr);
    EXPECT_EQ(WarningsWith("division 0"), 1);
    EXPECT_EQ(BumpySurface::BuildMesh(true, 6, 0, 0.2f).vertexCount, 0);
}

TEST(CloudReentry, ACloudComesBackOnItsOwnLineOnTheUpwindSide) {
    const Vec3 c{10, 5, -3};
    struct Case {
        Vec3 position, velocity, expected;
    };
    // The cloud re-enters where its line first meets the circle. In the second case the line is 3
    // off the centre of a radius of 5, so half the chord is √(25 - 9) = 4 and x becomes -4. In the
    // last case the line runs 6 off, so the nearest point of the circle is taken.
    const Case cases[] = {
        {c + Vec3{5.1f, 0, 0}, {2, 0, 0}, c + Vec3{-5, 0, 0}},    // through the centre (b = 0)
        {c + Vec3{4.1f, 0, 3}, {1, 0, 0}, c + Vec3{-4, 0, 3}},    // off-centre: same line, same z
        {c + Vec3{0, 1.5f, -5.2f}, {0, 0, -1}, c + Vec3{0, 0, 5}},  // at the layer's height
        {c + Vec3{3, 0, 4.2f}, {0, 0, 0}, c},                      // no drift, no line: the centre
        {c + Vec3{0, 0, 6}, {1, 0, 0}, c + Vec3{0, 0, 5}},        // a line that misses the area
    };
    for (const Case& k : cases) {
        const Vec3 p = Clouds::ReentryPosition(c, 5, k.position, k.velocity);
        ASSERT_TRUE(Finite(p));
        EXPECT_NEAR(glm::length(p - k.expected), 0, 1e-4f) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(Clouds::ReentryPosition(c, 0, c + Vec3{1, 0, 0}, {1, 0, 0}), c) << "a radius of 0 keeps them at the centre";
}

TEST_F(SceneryTest, CloudsAreScatteredOverTheAreaAndDriftAroundIt) {
    // A fixed seed gives the same clouds on each run.
    engine::Random::InitState(5);
    const Vec3 centre{0, 20, 0};
    Clouds* layer = AddLayer(centre, 12, 30);
    layer->heightRange = 4;
    layer->baseVelocity = {3, 1};
    layer->CreateClouds();
    ASSERT_EQ(layer->CloudList().size(), 12u);
    for (auto& ref : layer->CloudList()) {
        game::Cloud* cl = ref.Get();
        const Vec3 p = cl->GetTransform()->Position();
        EXPECT_LE(glm::length(Vec3{p.x, 0, p.z}), 30 + 1e-4f);
        // The height range is the full span, so 4 allows 2 up and 2 down.
        EXPECT_LE(std::abs(p.y - centre.y), 2 + 1e-4f);
        // The base velocity's two numbers are x and z. One random factor scales both, so the
        // factor found from x must also be the z, whose base is 1.
        const float k = cl->Velocity().x / 3;
        EXPECT_GE(k, 0.75f - 1e-5f);
        EXPECT_LE(k, 1.25f + 1e-5f);
        EXPECT_NEAR(cl->Velocity().z, k, 1e-5f);
        EXPECT_EQ(cl->Velocity().y, 0);
        const Vec3 s = cl->GetTransform()->LocalScale();
        EXPECT_TRUE(s.x >= 2 && s.x <= 4 && s.y >= 1 && s.y <= 2 && s.z >= 2 && s.z <= 3);
    }
    // Over a long drift every cloud stays in the area and on its own line of travel.
    game::Cloud* first = layer->CloudList()[0].Get();
    const Vec3 start = first->GetTransform()->Position();
    const Vec3 dir = glm::normalize(first->Velocity());
    bool wrapped = false;
    Vec3 last = start;
    // 2000 steps of 0.05 s are 100 s. Even at the lowest factor the speed is about 2.4, so a cloud
    // travels some 237 units, several times the area's width of 60.
    for (int i = 0; i < 2000; ++i) {
        layer->Step(0.05f);
        const Vec3 p = first->GetTransform()->Position();
        // The velocity keeps its direction, so a move against it can only be a re-entry.
        if (glm::dot(p - last, dir) < 0) wrapped = true;
        last = p;
        const Vec3 off = Vec3{p.x - start.x, 0, p.z - start.z};
        // Removing the part along the travel direction leaves the distance from the original line.
        // Height is left out because a re-entry puts the cloud at the layer's height.
        EXPECT_NEAR(glm::length(off - glm::dot(off, dir) * dir), 0, 1e-2f);
        for (auto& ref : layer->CloudList()) EXPECT_LE(glm::length(ref->GetTransform()->Position() - centre), 30 + 1e-3f);
        // Stops at the first bad step instead of repeating the failure for the rest of the loop.
        if (HasFailure()) break;
    }
    EXPECT_TRUE(wrapped) << "it left the area and came back upwind";
}

TEST_F(SceneryTest, ACloudLayerOfRadiusZeroWarnsOnceAndStaysPut) {
    Clouds* layer = AddLayer({0, 10, 0}, 3, 0);
    // There is a drift, so staying put is due to the radius: each re-entry returns the centre
    // itself.
    layer->baseVelocity = {1, 0};
    layer->CreateClouds();
    EXPECT_EQ(WarningsWith("radius 0"), 1);
    for (int i = 0; i < 10; ++i) layer->Step(0.1f);
    for (auto& ref : layer->CloudList()) EXPECT_EQ(ref->GetTransform()->Position(), Vec3(0, 10, 0));
    // Still one after ten steps: the warning belongs to CreateClouds and is not repeated while the
    // layer moves.
    EXPECT_EQ(WarningsWith("radius 0"), 1);
}

}  // namespace
