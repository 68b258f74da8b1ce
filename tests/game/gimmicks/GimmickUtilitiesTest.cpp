// Area damage (once per character and body, linear fall-off), single damage, breaking objects
// into falling fragments, and the range checks.
#include "GimmickFixture.h"

#include "engine/core/Mesh.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/core/Random.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <deque>
#include <set>

namespace gimmick_test {
namespace {

using engine::Vec3;
using game::GimmickUtilities;

// True only when no component is NaN or infinite. A normalised zero vector or a division by a zero
// radius would show up here.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Both ragdolls and the crate offer the blast several colliders each, so a loop that hit once per
// collider would push the player and the crate again and record ten damages on the enemy. The test
// ends with direct hits, which are not merged.
TEST_F(GimmickTest, OneExplosionDamagesEachCharacterAndEachBodyOnce) {
    // The player and an enemy are ragdolls of ten parts; the crate is one body with two colliders.
    engine::GameObject* playerRoot = AddRagdoll({0, 1, 0});
    auto* player = playerRoot->AddComponent<game::Player>();
    player->control = playerRoot->GetComponent<game::ManControl0>();
    player->damageInterval = 0;  // a second call would push again
    engine::GameObject* enemyRoot = AddRagdoll({0, 1, 3});
    auto* enemy = enemyRoot->AddComponent<CountingEnemy>();
    enemy->SetId(7);
    engine::GameObject* crate = scene.CreateGameObject("Crate", level->GetTransform());
    crate->GetTransform()->SetPosition({0, 1, -3});
    auto* crateBody = crate->AddComponent<engine::Rigidbody>();
    crateBody->SetMass(4);
    crateBody->SetUseGravity(false);
    // A is created before B, and the impulse checked below depends on that order.
    for (float x : {0.3f, -0.3f}) {
        engine::GameObject* side = scene.CreateGameObject(x > 0 ? "A" : "B", crate->GetTransform());
        side->GetTransform()->SetLocalPosition({x, 0, 0});
        side->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
    }

    const Vec3 centre{-4, 1, 0};
    constexpr float strength = 50;
    // The power function ignores its argument, so every hit has strength 50 whatever the distance.
    // The radius of 10 takes in all three targets, which stand 4 to 5 m from the centre.
    GimmickUtilities::ApplyAreaDamage(centre, 10, [](float) { return strength; });

    // Every part of the player got the same one impulse.
    game::ManPart* hips = playerRoot->GetComponent<game::Man>()->Parts().Hips();
    EXPECT_NEAR(glm::length(Momentum(*hips->Rigidbody())), strength, 1e-3f);
    // Comparing the momentum vectors and not only their lengths shows that the parts share one
    // direction too. Pushing each part away from the centre by its own position would spread them.
    for (game::ManPart* p : playerRoot->GetComponent<game::Man>()->EnumerateParts())
        EXPECT_NEAR(glm::length(Momentum(*p->Rigidbody()) - Momentum(*hips->Rigidbody())), 0, 1e-3f);
    // One record for the whole ragdoll, although each of its parts was in range.
    ASSERT_EQ(enemy->damages.size(), 1u);
    EXPECT_NEAR(glm::length(enemy->damages[0]), strength, 1e-3f);
    // The crate's impulse comes from its first collider ("A", which entered the world first).
    const Vec3 fromA = glm::normalize(crate->GetTransform()->Find("A")->Position() - centre) * strength;
    // A lies at (4.3, 0, -3) from the centre, which gives about (41.0, 0, -28.6). B at (3.7, 0,
    // -3) would give about (38.8, 0, -31.5), so the tolerance tells the two apart.
    EXPECT_NEAR(glm::length(Momentum(*crateBody) - fromA), 0, 1e-3f);

    // Separate calls are separate hits, even on colliders of one enemy.
    std::vector<engine::Collider*> colliders;
    enemyRoot->GetComponentsInChildren(colliders);
    // Stops the test here if the ragdoll has too few colliders for the two indexed calls below.
    ASSERT_GE(colliders.size(), 2u);
    GimmickUtilities::ApplyDamage(*colliders[0], {0, 0, 5});
    GimmickUtilities::ApplyDamage(*colliders[1], {0, 0, 6});
    // One record from the explosion and one from each direct call.
    ASSERT_EQ(enemy->damages.size(), 3u);
    EXPECT_EQ(enemy->damages[2], Vec3(0, 0, 6));
}

// The power goes from the larger bound at the centre to the smaller at the radius. With 100 to 500
// over 5 m, a target at 1 m gets 500 - 400 * 1/5 = 420 and one at 2.5 m gets 300.
TEST_F(GimmickTest, AreaDamageFallsOffLinearlyFromTheCentre) {
    struct Case {
        float powerMin, powerMax, radius, distance, expected;
    };
    // At 5.05 m the ball's centre is outside the radius, but its 0.1 m sphere reaches in to 4.95
    // m, so the query still finds it. Without a clamp the power would drop to 96 instead of 100.
    const Case cases[] = {
        {100, 500, 5, 2.5f, 300}, {500, 100, 5, 2.5f, 300},  // either order
        {100, 500, 5, 1, 420},    {100, 500, 5, 5, 100},
        {100, 500, 5, 5.05f, 100},                           // found beyond the radius: the edge's
        {100, 500, 5, 0, 0},                                 // at the centre: no direction
        {100, 500, 0, 0, 0},                                 // a radius of 0 stays finite
    };
    const Vec3 centre{1, 2, 3};
    // A slanted direction, so the check below covers the direction of the damage as well as its
    // size.
    const Vec3 away = glm::normalize(Vec3{1, 0, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.powerMin << ", " << c.powerMax << ", r " << c.radius << ", d " << c.distance);
        engine::Rigidbody* ball = AddBall("Target", centre + away * c.distance);
        // The listener sits on the ball's own object, so the damage vector is recorded there and
        // can be read without stepping the world.
        auto* target = ball->GetGameObject()->AddComponent<CountingEnemy>();
        GimmickUtilities::ApplyAreaDamage(centre, c.radius, c.powerMin, c.powerMax);
        ASSERT_EQ(target->damages.size(), 1u);  // characters are told even of a zero power
        EXPECT_TRUE(Finite(target->damages[0]));
        EXPECT_NEAR(glm::length(target->damages[0] - away * c.expected), 0, 1e-3f);
        // Removed at once, so the next case's explosion finds a single target.
        engine::DestroyImmediate(ball->GetGameObject());
    }
}

// The same centre rule for a body without a character, where the result is read from the velocity.
// An exact zero is expected, which a NaN from normalising a zero offset would fail.
TEST_F(GimmickTest, APlainBodyAtTheCentreGetsNoPush) {
    engine::Rigidbody* atCentre = AddBall("AtCentre", {0, 0, 0});
    engine::Rigidbody* beside = AddBall("Beside", {0, 0, 1});
    GimmickUtilities::ApplyAreaDamage({0, 0, 0}, 2, 100, 500);
    EXPECT_EQ(atCentre->Velocity(), Vec3(0, 0, 0));
    // Halfway out of a radius of 2, so 500 - 400 * 1/2 = 300. The ball's mass of 2 makes that a
    // speed of 150.
    EXPECT_NEAR(Momentum(*beside).z, 300, 1e-3f);
    // A collider with no body above it is ignored.
    engine::GameObject* wall = scene.CreateGameObject("Wall", level->GetTransform());
    // There is nothing to assert: the call has to return without using a body that does not exist.
    GimmickUtilities::ApplyDamage(*wall->AddComponent<engine::BoxCollider>(), {0, 0, 5});
}

// ValidateRange works in place through its references. The integer form treats max as exclusive,
// so besides swapping a reversed pair it widens an equal one: 4, 4 becomes 4, 5, which still holds
// one value to draw.
TEST(GimmickUtilities, ValidateRange) {
    struct IntCase {
        int min, max, outMin, outMax;
    };
    for (const IntCase& c : {IntCase{7, 3, 3, 7}, IntCase{4, 4, 4, 5}, IntCase{3, 7, 3, 7}, IntCase{-2, -2, -2, -1}}) {
        int lo = c.min, hi = c.max;
        GimmickUtilities::ValidateRange(lo, hi);
        EXPECT_EQ(lo, c.outMin) << c.min << ", " << c.max;
        EXPECT_EQ(hi, c.outMax) << c.min << ", " << c.max;
    }
    // The float form swaps too, but leaves equal bounds equal.
    struct FloatCase {
        float min, max, outMin, outMax;
    };
    for (const FloatCase& c : {FloatCase{2, 1, 1, 2}, FloatCase{1, 1, 1, 1}, FloatCase{-1, 3, -1, 3}}) {
        float lo = c.min, hi = c.max;
        GimmickUtilities::ValidateRange(lo, hi);
        EXPECT_EQ(lo, c.outMin) << c.min << ", " << c.max;
        EXPECT_EQ(hi, c.outMax) << c.min << ", " << c.max;
    }
}

// Values leave from the front. An empty queue returns false and also resets the output, so the 4
// left from the call before becomes 0.
TEST(GimmickUtilities, TryDequeue) {
    std::deque<int> q{3, 4};
    int v = -1;
    EXPECT_TRUE(GimmickUtilities::TryDequeue(q, v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(GimmickUtilities::TryDequeue(q, v));
    EXPECT_EQ(v, 4);
    EXPECT_FALSE(GimmickUtilities::TryDequeue(q, v));
    EXPECT_EQ(v, 0);
}

class BreakTest : public GimmickTest {
protected:
    /// A 1 m crate of 10 kg at (0, 2, 0) that can be broken (any of its four parts may be left out).
    engine::Rigidbody* AddCrate(bool filter = true, bool renderer = true, bool collider = true) {
        engine::GameObject* g = scene.CreateGameObject("Crate", level->GetTransform());
        g->GetTransform()->SetPosition({0, 2, 0});
        // The uneven scale shows whether fragments take over the object's scale, which a scale of
        // 1 would hide.
        g->GetTransform()->SetLocalScale({1, 2, 1});
        if (filter) g->AddComponent<engine::MeshFilter>()->SetSharedMesh(box);
        if (renderer) g->AddComponent<engine::MeshRenderer>()->materials = {wood};
        if (collider) {
            auto* c = g->AddComponent<engine::MeshCollider>();
            c->SetConvex(true);
            c->SetSharedMesh(box);
        }
        auto* body = g->AddComponent<engine::Rigidbody>();
        body->SetMass(10);
        return body;
    }
    // Every crate of one test shares this mesh and this material, so tests can compare pointers to
    // tell a shared object from a copy.
    std::shared_ptr<engine::Mesh> box = std::make_shared<engine::Mesh>(engine::MeshPrimitives::Box({1, 1, 1}));
    std::shared_ptr<engine::Material> wood = ragdoll_test::Mat("Wood");
    std::shared_ptr<engine::Material> cutFace = ragdoll_test::Mat("CutFace");
};

// The upper bound is exclusive after ordering: 10, 5 becomes 5, 10 and draws 5 to 9, while 5, 5 is
// widened to 5, 6 and gives 5 each time.
TEST_F(BreakTest, FragmentCountsFollowTheOrderedRange) {
    struct Case {
        int min, max;
        int lowest, highest;  // over the draws
    };
    for (const Case& c : {Case{5, 5, 5, 5}, Case{10, 5, 5, 9}, Case{5, 10, 5, 9}}) {
        SCOPED_TRACE(testing::Message() << c.min << ", " << c.max);
        // A fixed seed makes the 40 draws repeatable, so whether both ends of the range turn up
        // does not change from run to run.
        engine::Random::InitState(11);
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            // Breaking uses the crate up, so each draw needs a new one.
            engine::Rigidbody* crate = AddCrate();
            const auto fragments = GimmickUtilities::BreakObject(*crate, c.min, c.max, cutFace);
            seen.insert(static_cast<int>(fragments.size()));
            for (engine::Rigidbody* f : fragments) engine::DestroyImmediate(f->GetGameObject());
            // The broken crate is only queued for destruction, so the queue is run here to keep
            // old crates from piling up.
            scene.ProcessDestroyQueue();
        }
        // The set is ordered, so its first and last elements are the smallest and largest counts
        // drawn.
        EXPECT_EQ(*seen.begin(), c.lowest);
        EXPECT_EQ(*seen.rbegin(), c.highest);
    }
}

TEST_F(BreakTest, FragmentsReplaceTheObjectAndFall) {
    engine::Rigidbody* crate = AddCrate();
    // The Ref turns false once its object is destroyed, where a raw pointer would dangle at the
    // check after the queue has run.
    engine::Ref<engine::GameObject> crateObject(crate->GetGameObject());
    const auto fragments = GimmickUtilities::BreakObject(*crate, 5, 5, cutFace);
    ASSERT_EQ(fragments.size(), 5u);
    EXPECT_FALSE(crateObject->ActiveSelf());  // out of the world at once, gone at the frame's end
    scene.ProcessDestroyQueue();
    EXPECT_FALSE(crateObject);

    int capped = 0;
    for (engine::Rigidbody* f : fragments) {
        engine::GameObject* g = f->GetGameObject();
        EXPECT_EQ(g->Name(), "Fragment");
        // Fragments are siblings of the crate and not its children, otherwise they would vanish
        // with it.
        EXPECT_EQ(g->GetTransform()->Parent(), level->GetTransform());
        EXPECT_EQ(g->GetTransform()->Position(), Vec3(0, 2, 0));
        EXPECT_EQ(g->GetTransform()->LocalScale(), Vec3(1, 2, 1));
        // The crate's 10 kg are split evenly among 5 fragments.
        EXPECT_FLOAT_EQ(f->Mass(), 2);
        EXPECT_TRUE(f->UseGravity());
        const auto& materials = g->GetComponent<engine::MeshRenderer>()->materials;
        // One material per submesh: 0 is the old surface, 1 the faces made by the cuts.
        ASSERT_EQ(materials.size(), 2u);
        EXPECT_NE(materials[0], wood);                                  // a copy ...
        EXPECT_EQ(materials[0], fragments[0]->GetGameObject()->GetComponent<engine::MeshRenderer>()->materials[0]);  // ... shared by the break
        EXPECT_EQ(materials[1], cutFace);
        const auto& mesh = g->GetComponent<engine::MeshFilter>()->SharedMesh();
        // The collider uses the very mesh that is drawn, so shape and picture agree.
        EXPECT_EQ(g->GetComponent<engine::MeshCollider>()->SharedMesh(), mesh);
        EXPECT_TRUE(g->GetComponent<engine::MeshCollider>()->Convex());
        EXPECT_GT(mesh->VertexCount(), 0);
        if (!mesh->Indices(1).empty()) ++capped;
    }
    EXPECT_EQ(capped, 5);  // every piece has a cut face
    Step(60);  // half a second
    for (engine::Rigidbody* f : fragments) {
        EXPECT_TRUE(Finite(f->Position()));
        // Free fall over 0.5 s is about 1.23 m. Each fragment must manage 80 % of that, about 0.98
        // m, and so end below 1.02.
        EXPECT_LT(f->Position().y, 2 - 0.5f * 9.81f * 0.25f * 0.8f) << "falls";
    }
}

// BreakObject has to find the filter, the renderer and the collider before it changes anything.
// With one missing it returns no fragments and the crate stays.
TEST_F(BreakTest, AnObjectMissingAPartIsLeftWhole) {
    struct Case {
        const char* name;
        bool filter, renderer, collider;
    };
    for (const Case& c : {Case{"no filter", false, true, true}, Case{"no renderer", true, false, true},
                          Case{"no collider", true, true, false}}) {
        SCOPED_TRACE(c.name);
        engine::Rigidbody* crate = AddCrate(c.filter, c.renderer, c.collider);
        EXPECT_TRUE(GimmickUtilities::BreakObject(*crate, 5, 10, cutFace).empty());
        // Running the queue first exposes a crate that was wrongly marked for destruction but
        // still looked active.
        scene.ProcessDestroyQueue();
        EXPECT_TRUE(crate->GetGameObject()->ActiveSelf());
        engine::DestroyImmediate(crate->GetGameObject());
    }
}

// The count is a number of cuts, and each cut adds one piece, so 4 cuts give 5 pieces. Zero or a
// negative count gives the one uncut mesh.
TEST_F(BreakTest, BreakMeshCountsAndDegenerateInput) {
    engine::Random::InitState(3);
    struct Case {
        const char* name;
        int count;
        Vec3 scale;
        int pieces;
    };
    for (const Case& c : {Case{"four cuts", 4, {1, 1, 1}, 5}, Case{"none asked", 0, {1, 1, 1}, 1},
                          Case{"fewer than none", -3, {1, 1, 1}, 1}}) {
        SCOPED_TRACE(c.name);
        const auto pieces = GimmickUtilities::BreakMesh(box, c.scale, c.count, 1);
        // Must stop on a wrong count, since pieces[0] is read below.
        ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces);
        for (const auto& p : pieces) EXPECT_GT(p->VertexCount(), 0);
        if (c.count <= 0) {
            // Pointer equality: the input mesh itself comes back, not a copy.
            EXPECT_EQ(pieces[0], box);  // whole, as it was
        }
    }
    // A zero scale gives planes without a normal, which split nothing: it ends with a warning.
    engine::LogCapture log;
    const auto pieces = GimmickUtilities::BreakMesh(box, {0, 0, 0}, 3, 1);
    EXPECT_EQ(pieces.size(), 1u);
    // One warning for the whole call, not one for each of the three cuts asked for.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace gimmick_test
