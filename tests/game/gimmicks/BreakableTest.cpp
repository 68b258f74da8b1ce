// Breakables: one break however many contacts report it, fragments thrown apart from the hit,
// extra components on fragments, fading fragments, hit points with a damaged look per point and a
// push-back that never points straight up, breaking below a height, and the hanging breakable.
#include "FrameFixture.h"

#include "engine/core/Reflection.h"
#include "engine/core/Signal.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/MeshCollider.h"
#include "game/gimmicks/BreakOnHeight.h"
#include "game/gimmicks/Breakable.h"
#include "game/gimmicks/BreakableHangFromCeiling.h"
#include "game/gimmicks/BreakableHealth.h"
#include "game/gimmicks/ExplosionFlash.h"
#include "game/gimmicks/Gimmick.h"
#include "game/gimmicks/KnockbackForce.h"
#include "game/gimmicks/KrelbyBreakable.h"

#include <cmath>

namespace gimmick_test {
namespace {

using engine::Vec3;
using game::BreakableHealth;
using game::KrelbyBreakable;

/// Counts its break events.
class BrokenCounter final : public engine::Component {
    ZB_COMPONENT(BrokenCounter)
public:
    // Publishes Count under its name, which is how BindHandler finds it when a test wires
    // onBroken.
    void Reflect(engine::FieldList& f) override { f.Handler("Count", &BrokenCounter::Count); }
    void Count() { ++count; }
    int count = 0;
};

/// A fragment passenger that runs itself.
class FragmentTag final : public engine::Component {
    ZB_COMPONENT(FragmentTag)
public:
    bool IsSelfRunning() const override { return true; }
};

/// A driven component: not suitable for a fragment nobody drives.
class DrivenTag final : public engine::Component {
    ZB_COMPONENT(DrivenTag)
};

// False for NaN as well as infinity, the usual results of normalising a zero vector or dividing by
// a zero radius.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class BreakableTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Registration makes the types available by name, which scriptsToAdd needs because it
        // lists components as strings.
        engine::ComponentRegistry::Register<BrokenCounter>();
        engine::ComponentRegistry::Register<FragmentTag>();
        engine::ComponentRegistry::Register<DrivenTag>();
    }
    /// A breakable box with a KrelbyBreakable of exactly count fragments, activated.
    KrelbyBreakable* AddKrelby(const char* name, const Vec3& position, int count = 6, float mass = 10) {
        engine::GameObject* g = AddBox(name, position, {1, 1, 1}, mass);
        auto* k = g->AddComponent<KrelbyBreakable>();
        // Equal bounds take the chance out of the fragment count, so tests can compare it exactly.
        k->fragmentCountMin = k->fragmentCountMax = count;
        // Callers add components and set fields first and then call SetActive(true), so the
        // breakable wakes with its final set-up.
        return k;
    }
    /// A collision as the breakable sees it: hitter is the other side, arriving with velocity.
    static engine::Collision Hit(engine::Rigidbody* hitter, engine::Collider* hitterCollider, engine::GameObject* hitterObject,
                                 const Vec3& velocity, const engine::ContactPoint* contact) {
        engine::Collision c;
        c.collider = hitterCollider;
        c.rigidbody = hitter;
        c.gameObject = hitterObject;
        c.relativeVelocity = velocity;
        // The span points at the caller's contact and copies nothing, so the contact must outlive
        // the Collision. BallHit passes the fixture's member for that reason.
        if (contact) c.contacts = std::span<const engine::ContactPoint>(contact, 1);
        return c;
    }
    engine::Collision BallHit(engine::Rigidbody* ball, const Vec3& velocity) {
        return Hit(ball, ball->GetGameObject()->GetComponent<engine::Collider>(), ball->GetGameObject(), velocity, &contact);
    }
    // A point on the top face of a 1 m box centred at height 1, with the normal pointing up.
    engine::ContactPoint contact{{0, 1.5f, 0}, {0, 1, 0}, 0, nullptr, nullptr};
};

TEST_F(BreakableTest, ABreakableGetsItsConvexColliderFromItsMesh) {
    KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0});
    // Activation is what adds the collider; the test itself never attaches one.
    k->GetGameObject()->SetActive(true);
    auto* collider = k->GetGameObject()->GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->Convex());
    EXPECT_TRUE(collider->IsInWorld());
    // The collider shares the filter's mesh. It has to be assigned before the collider enters the
    // world, or the warning counted below would appear.
    EXPECT_EQ(collider->SharedMesh(), k->GetGameObject()->GetComponent<engine::MeshFilter>()->SharedMesh());
    EXPECT_EQ(WarningsWith("MeshCollider"), 0) << "it never entered the world without a mesh";
}

TEST_F(BreakableTest, SeveralReportsOfOneSlamBreakTheObjectOnce) {
    // Two ragdolls report the same breakable in one step; one slam raises several contacts.
    engine::GameObject* g = AddBox("Vase", {0, 1, 0});
    auto* breakable = g->AddComponent<game::Breakable>();
    breakable->fragmentCountMin = breakable->fragmentCountMax = 7;
    auto* gimmick = g->AddComponent<game::Gimmick>();
    // The gimmick's hit event leads into the breakable, so the two ragdoll hits and the direct
    // Break call are three ways to the same break.
    ASSERT_TRUE(engine::BindHandler(gimmick->onHit, *g, "OnHit"));
    g->SetActive(true);
    engine::GameObject* a = AddRagdoll({3, 1, 0});
    engine::GameObject* b = AddRagdoll({-3, 1, 0});
    Frames(1);
    gimmick->OnHitMan(*a->GetComponent<game::ManControl0>(), {0, 0, 4});
    gimmick->OnHitMan(*b->GetComponent<game::ManControl0>(), {0, 0, 4});
    breakable->Break({0, 0, 4});
    const auto fragments = FragmentsUnder(level);
    // Three reports still leave 7 fragments, where three separate breaks would leave 21.
    EXPECT_EQ(fragments.size(), 7u);
    EXPECT_TRUE(breakable->IsBroken());
    // The touch's velocity reaches every fragment as an impulse.
    for (engine::Rigidbody* f : fragments) EXPECT_NEAR(glm::length(f->Velocity() * f->Mass() - Vec3{0, 0, 4}), 0, 1e-3f);

    KrelbyBreakable* k = AddKrelby("Crate", {5, 1, 0}, 5);
    k->GetGameObject()->SetActive(true);
    engine::Rigidbody* ball = AddBall("Ball", {5, 2, 0}, 50);
    Frames(1);
    // 5 m/s times 50 is 250, far above the threshold of 10, so either delivery alone would break
    // the crate.
    const engine::Collision slam = BallHit(ball, {0, -5, 0});
    Deliver(*k->GetGameObject(), slam);
    Deliver(*k->GetGameObject(), slam);
    k->Break({5, 1, 0});
    // The vase's 7 fragments are still there, so the crate adds its 5 once: 12 and not 17 or 22.
    EXPECT_EQ(FragmentsUnder(level).size(), 7u + 5u);
}

TEST_F(BreakableTest, TheImpactTestBreaksOnlyHardEnoughHitsAndTellsItsListeners) {
    struct Case {
        float speed, hitterMass;
        bool hitterHasBody, breaks;
    };
    // Impact strength is speed times mass, compared with a threshold of 10 that counts as a break
    // when met exactly. Without a body on the other side the breakable's own mass stands in: 0.5 *
    // 10 = 5 holds, 5 * 10 = 50 breaks.
    const Case cases[] = {
        {4, 2, true, false},   // 8 < 10
        {5, 2, true, true},    // exactly the threshold
        {1, 50, true, true},
        {5, 0, false, true},   // no body on the other side: its own mass (10) counts
        {0.5f, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " mass " << c.hitterMass);
        KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0});
        auto* counter = k->GetGameObject()->AddComponent<BrokenCounter>();
        // Listening on the breakable's own object shows that the event still arrives while that
        // object is being broken.
        ASSERT_TRUE(engine::BindHandler(k->onBroken, *k->GetGameObject(), "Count"));
        k->GetGameObject()->SetActive(true);
        engine::Rigidbody* ball = c.hitterHasBody ? AddBall("Ball", {0, 2, 0}, c.hitterMass) : nullptr;
        engine::GameObject* wall = scene.CreateGameObject("Wall", level->GetTransform());
        engine::Collider* wallCollider = wall->AddComponent<engine::BoxCollider>();
        const engine::Collision hit = ball ? BallHit(ball, {0, -c.speed, 0}) : Hit(nullptr, wallCollider, wall, {0, -c.speed, 0}, &contact);
        Deliver(*k->GetGameObject(), hit);
        EXPECT_EQ(k->IsBroken(), c.breaks);
        EXPECT_EQ(counter->count, c.breaks ? 1 : 0);
        // Gives a broken crate the end of a frame in which to be removed.
        Frames(1);
        for (engine::Rigidbody* f : FragmentsUnder(level)) engine::DestroyImmediate(f->GetGameObject());
        if (ball) engine::DestroyImmediate(ball->GetGameObject());
        engine::DestroyImmediate(wall);
        // A broken crate has removed itself by now, so only an intact one is destroyed here; the
        // next case needs the spot empty.
        if (!c.breaks) engine::DestroyImmediate(k->GetGameObject());
    }
}

TEST_F(BreakableTest, FragmentsAreThrownApartFromTheHitPointAndLifted) {
    KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0}, 9);
    k->explosionForce = 40;
    k->GetGameObject()->SetActive(true);
    Frames(1);
    const Vec3 hitPoint{0, 1, 0};
    k->Break(hitPoint);
    const auto fragments = FragmentsUnder(level);
    ASSERT_EQ(fragments.size(), 9u);
    float masses = 0;
    Vec3 momentum{0, 0, 0};
    for (engine::Rigidbody* f : fragments) {
        masses += f->Mass();
        momentum += f->Velocity() * f->Mass();
        // The burst starts 0.2 below the hit point. Each fragment must move away from that lowered
        // centre, not from the hit itself.
        const Vec3 away = f->WorldCenterOfMass() - (hitPoint - Vec3{0, 0.2f, 0});
        ASSERT_TRUE(Finite(f->Velocity()));
        EXPECT_GT(glm::dot(f->Velocity(), away), 0) << "away from the lowered centre";
    }
    // The fragments share out the crate's mass of 10, so breaking neither adds nor loses weight.
    EXPECT_NEAR(masses, 10, 1e-3f);
    EXPECT_GT(momentum.y, 0) << "the lowered centre lifts the burst as a whole";

    // Beyond the burst's radius nothing is pushed; a radius of 0 pushes nothing and stays finite.
    KrelbyBreakable* far = AddKrelby("Far", {10, 1, 0}, 5);
    // A falloff that divides by the radius would give NaN here, and the exact comparison with zero
    // below would catch it.
    far->explosionRadius = 0;
    far->GetGameObject()->SetActive(true);
    Frames(1);
    far->Break({10, 1, 0});
    for (engine::Rigidbody* f : FragmentsUnder(level))
        if (f->GetTransform()->Position().x > 5) {
            EXPECT_EQ(f->Velocity(), Vec3(0, 0, 0));
        }
}

TEST_F(BreakableTest, FragmentsGetTheListedComponentsAndUnsuitableNamesAreSkipped) {
    KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0}, 5);
    k->addScriptsToFragments = true;
    // One usable name, an empty one, an unknown one, a component that does not run itself, and a
    // repeat of the first. Only the usable name may end up on a fragment, and only once.
    k->scriptsToAdd = {{"FragmentTag"}, {""}, {"NoSuchType"}, {"DrivenTag"}, {"FragmentTag"}};
    k->GetGameObject()->SetActive(true);
    Frames(1);
    k->Break({0, 1, 0});
    const auto fragments = FragmentsUnder(level);
    ASSERT_EQ(fragments.size(), 5u);
    for (engine::Rigidbody* f : fragments) {
        std::vector<FragmentTag*> tags;
        f->GetGameObject()->GetComponents(tags);
        EXPECT_EQ(tags.size(), 1u) << "added once, not twice";
        EXPECT_EQ(f->GetGameObject()->GetComponent<DrivenTag>(), nullptr);
    }
    // The list is worked through per fragment, so one unknown name on 5 fragments gives 5
    // warnings. The text is part of the check and must match the logged message exactly.
    EXPECT_EQ(WarningsWith("[KrelbyBreakable] 找不到脚本类型：NoSuchType"), 5);
    EXPECT_EQ(WarningsWith("[KrelbyBreakable] 类型不是 "), 5);
}

TEST_F(BreakableTest, FadingFragmentsAreAllGoneAfterTheirLifetime) {
    KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0}, 6);
    k->enableFragmentDisappearance = true;
    k->fragmentLifetime = 5;
    k->GetGameObject()->SetActive(true);
    Frames(1);
    k->Break({0, 1, 0});
    // Refs and not raw pointers, because the fragments delete themselves while the test waits.
    std::vector<engine::Ref<engine::Rigidbody>> fragments;
    for (engine::Rigidbody* f : FragmentsUnder(level)) fragments.emplace_back(f);
    ASSERT_EQ(fragments.size(), 6u);
    engine::DestroyImmediate(fragments[0]->GetGameObject());  // one already gone: its timer is harmless
    // Just short of the 5 s lifetime. The crate itself is long gone, so the timers cannot depend
    // on it.
    Seconds(4.9f);
    int alive = 0;
    for (auto& f : fragments) alive += static_cast<bool>(f);
    EXPECT_EQ(alive, 5) << "they outlive the broken object";
    // 5.05 s in total, shortly past the lifetime.
    Seconds(0.15f);
    for (auto& f : fragments) EXPECT_FALSE(f);
}

TEST_F(BreakableTest, HitPointsShowTheLooksFromTheEndAndTheNextHitBreaks) {
    KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0}, 5);
    engine::GameObject* g = k->GetGameObject();
    auto* health = g->AddComponent<BreakableHealth>();
    // The number of looks sets the hit points: three materials, three points.
    health->damageMaterials = {ragdoll_test::Mat("Look0"), ragdoll_test::Mat("Look1"), ragdoll_test::Mat("Look2")};
    auto* counter = g->AddComponent<BrokenCounter>();
    ASSERT_TRUE(engine::BindHandler(k->onBroken, *g, "Count"));
    g->SetActive(true);
    EXPECT_EQ(health->CurrentHealth(), 3);
    auto* renderer = g->GetComponent<engine::MeshRenderer>();
    engine::Rigidbody* ball = AddBall("Ball", {0, 2, 0}, 5);
    engine::GameObject* wall = scene.CreateGameObject("Wall", level->GetTransform());
    engine::Collider* wallCollider = wall->AddComponent<engine::BoxCollider>();
    Frames(1);

    // A touch by something without a body never costs a point, however fast.
    Deliver(*g, Hit(nullptr, wallCollider, wall, {0, -100, 0}, &contact));
    EXPECT_EQ(health->CurrentHealth(), 3);
    EXPECT_FALSE(health->IsOnCooldown());

    // After each hit the remaining points index the list: 2 left shows Look2, 1 shows Look1, 0
    // shows Look0. At 0 the object is still whole.
    const char* looks[] = {"Look2", "Look1", "Look0"};
    for (int hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        Deliver(*g, BallHit(ball, {0, -4, 0}));  // 20 >= 10: counted, and by the breakable's rule too
        EXPECT_FALSE(k->IsBroken()) << "the health component alone decides";
        EXPECT_EQ(health->CurrentHealth(), 2 - hit);
        EXPECT_EQ(renderer->SharedMaterial()->Path(), looks[hit]);
        // Several contacts of one slam arrive like this; without the cooldown they would cost
        // several points at once.
        Deliver(*g, BallHit(ball, {0, -4, 0}));  // within the cooldown: ignored
        EXPECT_EQ(health->CurrentHealth(), 2 - hit);
        // Outlasts the cooldown, so the next delivery counts again.
        Seconds(0.55f);
    }
    Deliver(*g, BallHit(ball, {0, -1, 0}));  // 5 < 10: ignored, no cooldown
    // A hit that is too weak must not start the cooldown, or it would shield the crate from the
    // real hit that follows at once.
    EXPECT_FALSE(health->IsOnCooldown());
    EXPECT_FALSE(k->IsBroken());
    Deliver(*g, BallHit(ball, {0, -4, 0}));
    EXPECT_TRUE(k->IsBroken()) << "the fourth counted hit";
    EXPECT_EQ(FragmentsUnder(level).size(), 5u);
    EXPECT_EQ(counter->count, 0) << "onBroken follows the breakable's own impact test only";
}

TEST_F(BreakableTest, APushBackIsNeverStraightUpNorDown) {
    struct Case {
        Vec3 contact, hitter, velocity, expected;
    };
    // The sine and cosine of 45 degrees, the length of both parts of a unit vector at that slope.
    const float s = std::sqrt(0.5f);
    // The direction runs from the contact to the hitter. A hitter at {0.2, 2, 0} over a contact at
    // {0, 1, 0} gives {0.2, 1, 0}, steeper than 45 degrees, so it becomes {s, s, 0}. With no
    // sideways offset the reversed horizontal velocity decides, and failing that +z. A hitter
    // below gives {1, -1, 0}, whose downward part is dropped.
    const Case cases[] = {
        {{0, 1, 0}, {2, 1, 0}, {-3, 0, 0}, {1, 0, 0}},          // from the side: straight back
        {{0, 1, 0}, {1, 2, 0}, {0, -3, 0}, {s, s, 0}},          // 45 degrees: kept
        {{0, 1, 0}, {0.2f, 2, 0}, {0, -3, 0}, {s, s, 0}},       // steeper: tilted to 45 towards it
        {{0, 1, 0}, {0, 2, 0}, {-2, -3, 0}, {s, s, 0}},         // straight above: back the way it came
        {{0, 1, 0}, {0, 2, 0}, {0, -3, 0}, {0, s, s}},          // straight above and down: +z
        {{0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, s, s}},           // no direction at all
        {{0, 1, 0}, {1, 0, 0}, {0, 3, 0}, {1, 0, 0}},           // from below: never downwards
    };
    for (const Case& c : cases) {
        const Vec3 d = BreakableHealth::KnockbackDirection(c.contact, c.hitter, c.velocity);
        EXPECT_TRUE(Finite(d));
        EXPECT_NEAR(glm::length(d - c.expected), 0, 1e-5f)
            << "hitter " << c.hitter.x << " " << c.hitter.y << " " << c.hitter.z << " got " << d.x << " " << d.y << " " << d.z;
    }

    // On a real body straight above the push leans 45 degrees.
    KrelbyBreakable* k = AddKrelby("Crate", {0, 1, 0}, 5);
    engine::GameObject* g = k->GetGameObject();
    auto* health = g->AddComponent<BreakableHealth>();
    // One look means one hit point, so the crate survives this hit and pushes the ball back
    // instead of breaking.
    health->damageMaterials = {ragdoll_test::Mat("Look0")};
    health->knockbackForce = 8;
    g->SetActive(true);
    engine::Rigidbody* ball = AddBall("Ball", {0, 2, 0}, 5);
    Frames(1);
    Deliver(*g, BallHit(ball, {0, -4, 0}));
    const Vec3 v = ball->Velocity() * ball->Mass();
    // The ball is straight above and moves straight down, so the push falls back to {0, s, s}:
    // length 8, with about 5.66 of it upwards.
    EXPECT_NEAR(glm::length(v), 8, 1e-3f);
    EXPECT_NEAR(v.y, 8 * s, 1e-3f);
}

TEST_F(BreakableTest, AFallBelowTheThresholdBreaksAndWithoutABreakableWarns) {
    // Starts half a metre above the height at which it breaks. A free fall covers that in about
    // 0.32 s, well inside the 0.6 s below.
    KrelbyBreakable* k = AddKrelby("Crate", {0, -9.5f, 0}, 5);
    engine::GameObject* g = k->GetGameObject();
    g->AddComponent<game::BreakOnHeight>();
    g->GetComponent<engine::Rigidbody>()->SetUseGravity(true);
    g->SetActive(true);
    engine::GameObject* lone = scene.CreateGameObject("Lone", level->GetTransform());
    // Already below the threshold and without a breakable, so it has something to warn about from
    // the start.
    lone->GetTransform()->SetPosition({5, -11, 0});
    lone->AddComponent<game::BreakOnHeight>();
    engine::Ref<KrelbyBreakable> ref(k);
    Frames(1);
    EXPECT_FALSE(k->IsBroken());
    Seconds(0.6f);  // falls past -10
    EXPECT_FALSE(ref) << "broken, and the object gone";
    EXPECT_EQ(FragmentsUnder(level).size(), 5u);
    // With 60 Hz frames 0.6 s is about 36 frames; asking for 30 leaves room for start-up. The
    // warning is repeated on purpose, unlike the ones elsewhere that come once.
    EXPECT_GE(WarningsWith("KrelbyBreakable 脚本未找到，无法执行碎裂！"), 30) << "every frame below";
}

TEST_F(BreakableTest, RealContactsBreakAHealthBreakableOnlyAfterItsPoints) {
    // A heavy ball dropped twice on a crate with one hit point: the first landing costs the point
    // and bounces the ball off, the second breaks it.
    KrelbyBreakable* k = AddKrelby("Crate", {0, 0.5f, 0}, 5);
    engine::GameObject* g = k->GetGameObject();
    // Keeps the crate in place, so the second drop finds it exactly where the first one did.
    g->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* health = g->AddComponent<BreakableHealth>();
    health->damageMaterials = {ragdoll_test::Mat("Cracked")};
    g->SetActive(true);
    // The ball's underside is 1.2 m above the crate. It lands at nearly 5 m/s, and times 20 that
    // is far over the threshold.
    engine::Rigidbody* ball = AddBall("Ball", {0, 2.5f, 0}, 20, 0.3f);
    ball->SetUseGravity(true);
    engine::Ref<KrelbyBreakable> ref(k);
    Seconds(1);
    ASSERT_TRUE(ref) << "not on the first counted hit";
    EXPECT_EQ(health->CurrentHealth(), 0);
    // Lifted back and stopped, so the second landing repeats the first; by then the cooldown is
    // over.
    ball->GetTransform()->SetPosition({0, 2.5f, 0});
    ball->SetVelocity(engine::math::Zero);
    Seconds(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(FragmentsUnder(level).size(), 5u);
}

TEST_F(BreakableTest, AHangingBreakableSwingsOnItsRopeAndBreaks) {
    KrelbyBreakable* k = AddKrelby("Lantern", {0, 2, 0}, 6, 4);
    engine::GameObject* g = k->GetGameObject();
    g->GetComponent<engine::Rigidbody>()->SetUseGravity(true);
    // Raised well above the default so that the jolts of hanging and swinging do not shatter it,
    // while the ball at the end, 30 * 8 = 240, still does.
    k->minImpactForce = 60;
    auto* hang = g->AddComponent<game::BreakableHangFromCeiling>();
    hang->ropeLength = 2;
    g->SetActive(true);
    Seconds(1);
    ASSERT_NE(hang->Joint(), nullptr);
    ASSERT_NE(hang->Rope(), nullptr);
    const Vec3 ceiling = hang->CeilingPoint();
    // The anchor is the starting height plus the rope length: 2 + 2 = 4.
    EXPECT_NEAR(glm::length(ceiling - Vec3{0, 4, 0}), 0, 1e-5f);
    EXPECT_NEAR(glm::length(g->GetTransform()->Position() - Vec3{0, 2, 0}), 0, 0.05f) << "it hangs, it does not fall";

    // A shove swings it: it leaves the vertical but stays on the rope.
    g->GetComponent<engine::Rigidbody>()->AddForce({12, 0, 0}, engine::Rigidbody::ForceMode::Impulse);
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const Vec3 p = g->GetTransform()->Position();
        widest = std::max(widest, p.x);
        // A constant distance to the ceiling point shows that the joint keeps its length
        // throughout the swing and not just at rest.
        EXPECT_NEAR(glm::length(p - ceiling), 2, 0.05f);
    }
    EXPECT_GT(widest, 0.8f);
    engine::Transform* rope = hang->Rope()->GetTransform();
    // The rope's vertical scale is its length, so it must keep spanning from ceiling to lantern.
    EXPECT_NEAR(rope->LocalScale().y, 2, 0.05f) << "the rope follows";

    // A hard hit shatters it; the rope goes with it and the fragments fall free.
    engine::Ref<engine::GameObject> ropeRef(hang->Rope());
    // Placed relative to the lantern's present position, since it is still swinging and need not
    // be back below its anchor.
    engine::Rigidbody* ball = AddBall("Ball", g->GetTransform()->Position() + Vec3{0, 0, -1}, 30, 0.2f);
    ball->SetVelocity({0, 0, 8});
    engine::Ref<KrelbyBreakable> ref(k);
    Seconds(0.5f);
    EXPECT_FALSE(ref);
    // Accepts either a destroyed rope or one that is merely inactive; both mean it no longer
    // shows.
    EXPECT_FALSE(ropeRef && ropeRef->ActiveInHierarchy());
    const auto fragments = FragmentsUnder(level);
    ASSERT_EQ(fragments.size(), 6u);
    Seconds(0.5f);
    Frames(2);
    // Collected afresh after the wait. Steady downward speed shows that no fragment is still held
    // by the joint.
    for (engine::Rigidbody* f : FragmentsUnder(level)) EXPECT_LT(f->Velocity().y, 0) << "falling";
}

}  // namespace
}  // namespace gimmick_test
