// The joint controller: pivot-foot choice, reset on a motion change, gimmick reports, the
// blow-up guard, grounding, contact relaying and the joint table.
#include "RagdollFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "game/ragdoll/IGimmickHitReceiver.h"

#include <stdexcept>

using game::ManControl;
using game::ManPart;
using Motion = game::ManControl::Motion;
using namespace ragdoll_test;

namespace {

class TestGimmick final : public engine::Component, public game::IGimmickHitReceiver {
    ZB_COMPONENT(TestGimmick)
public:
    void OnHitMan(game::ManControl& attacker, const engine::Vec3& velocity) override {
        hits.push_back(velocity);
        lastAttacker = &attacker;
    }
    std::vector<engine::Vec3> hits;
    game::ManControl* lastAttacker = nullptr;
};

// Blows the whole character away the moment it is told of the hit.
class Shredder final : public engine::Component, public game::IGimmickHitReceiver {
    ZB_COMPONENT(Shredder)
public:
    void OnHitMan(game::ManControl& attacker, const engine::Vec3&) override {
        ++hits;
        engine::DestroyImmediate(attacker.GetGameObject());
    }
    int hits = 0;
};

class Owner final : public engine::Component, public game::IManPartEventReceiver {
    ZB_COMPONENT(Owner)
public:
    void OnCollisionEnterPart(ManPart&, const engine::Collision&) override { ++collisions; }
    void OnTriggerEnterPart(ManPart&, engine::Collider&) override { ++triggerEnters; }
    void OnTriggerExitPart(ManPart&, engine::Collider&) override { ++triggerExits; }
    void OnHitGround(ManPart&, const engine::Collision&) override { ++hardLandings; }
    int collisions = 0, triggerEnters = 0, triggerExits = 0, hardLandings = 0;
};

void SetFootSpeed(ManPart* foot, float forward) {
    if (foot) foot->Rigidbody()->SetVelocity({0, 0, forward});
}

}  // namespace

// Pivot choice on a symmetric body at rest: the feet differ only by their forward speed (the
// velocity factor 1 turns it into score), so each case sets scoreL - scoreR exactly.
TEST_F(RagdollTest, PivotFootHysteresis) {
    AddGround();
    AddCharacter();
    control->UpdateCenterOfMass();
    control->SetGroundPosY(0);
    struct Case {
        bool prevLeft;
        float speedL, speedR;  // forward speed of each foot, m/s
        bool left;
    } cases[] = {
        {true, 0.0f, 0.0f, true},     // equal: stay
        {false, 0.0f, 0.0f, false},   // equal: stay
        {true, 0.09f, 0.0f, true},    // left worse, but within the threshold: stay
        {true, 0.11f, 0.0f, false},   // left worse by more: switch
        {false, 0.0f, 0.09f, false},  // left better, but within the threshold: stay
        {false, 0.0f, 0.11f, true},   // left better by more: switch
    };
    for (const Case& c : cases) {
        SetFootSpeed(Parts().LegL(), c.speedL);
        SetFootSpeed(Parts().LegR(), c.speedR);
        control->SetPrevState(c.prevLeft, true, true);
        EXPECT_EQ(control->CalcPivotFoot(1.0f, 0.1f), c.left) << c.prevLeft << " " << c.speedL << " " << c.speedR;
    }
}

// A missing leg lets its thigh stand in (its end, the knee, is far above the ground: a worse
// score); with neither, that side carries the penalty and the other foot is the pivot.
TEST_F(RagdollTest, PivotFootWithMissingLegs) {
    AddGround();
    AddCharacter();
    control->UpdateCenterOfMass();
    control->SetGroundPosY(0);
    engine::DestroyImmediate(Parts().LegL()->GetGameObject());
    control->SetPrevState(true, true, true);
    EXPECT_FALSE(control->CalcPivotFoot(0, 0.05f));
    control->SetPrevState(false, true, true);
    EXPECT_FALSE(control->CalcPivotFoot(0, 0.05f));
    // The thigh's knee would win were the other foot lifted higher still.
    Parts().LegR()->GetTransform()->Translate({0, 1.0f, 0});
    EXPECT_TRUE(control->CalcPivotFoot(0, 0.05f));
    engine::DestroyImmediate(Parts().ThighL()->GetGameObject());
    control->SetPrevState(true, true, true);
    EXPECT_FALSE(control->CalcPivotFoot(0, 0.05f));
    EXPECT_FALSE(control->CalcPivotFoot(0, 1e8f));  // the penalty beats any threshold below it
}

// Sprint to Idle: all nine controllers start over before the first Idle torque, with the Idle
// gains: the integral then holds this step's half-step error only.
TEST_F(RagdollTest, MotionChangeResetsTheControllers) {
    AddGround();
    AddCharacter();
    const engine::Vec3 look{0, 0, 10};
    for (int i = 0; i < 30; ++i) {
        control->ManualFixedUpdate(dt, Motion::Sprint, look, 1);
        Step();
    }
    EXPECT_FLOAT_EQ(control->Controller(6).Settings().kp, control->sprintSettings.kneePid.kp);
    control->ManualFixedUpdate(dt, Motion::Idle, look, 1);
    for (int i = 0; i < 9; ++i) {
        const auto& pid = control->Controller(i);
        const engine::Vec3 expected = pid.PrevError().inner * (0.5f * dt);
        EXPECT_NEAR(glm::length(pid.ErrorSum().inner - expected), 0.0f, 1e-7f) << "controller " << i;
    }
    EXPECT_FLOAT_EQ(control->Controller(6).Settings().kp, control->idleSettings.kneePid.kp);
    EXPECT_FLOAT_EQ(control->Controller(8).Settings().kd, control->idleSettings.chestPid.kd);
    EXPECT_EQ(control->PrevMotion(), Motion::Idle);
    // Going limp also resets (and keeps the gains).
    control->ManualFixedUpdate(dt, Motion::None, look, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(glm::length(control->Controller(i).ErrorSum().inner), 0.0f);
    EXPECT_FALSE(control->PrevPivotFootIsLeft());
}

// Two contacts with one gimmick in a step give one report with the later velocity, after the
// pose work of the next step; the report is not repeated.
TEST_F(RagdollTest, OneGimmickReportPerStepWithTheLaterVelocity) {
    engine::ComponentRegistry::Register<TestGimmick>();
    AddGround();
    AddCharacter();
    engine::GameObject* gimmickObject = scene.CreateGameObject("Bomb");
    auto* gimmick = gimmickObject->AddComponent<TestGimmick>();
    engine::GameObject* child = scene.CreateGameObject("Fuse", gimmickObject->GetTransform());
    engine::Collision a, b;
    a.gameObject = child;  // the gimmick sits on an ancestor
    a.relativeVelocity = {1, 0, 0};
    b.gameObject = gimmickObject;
    b.relativeVelocity = {0, 2, 0};
    control->OnCollisionEnterPart(*Parts().Hips(), a);
    control->OnCollisionEnterPart(*Parts().LegL(), b);
    EXPECT_TRUE(gimmick->hits.empty());
    control->ManualFixedUpdate(dt, Motion::Idle, {0, 0, 10}, 1);
    ASSERT_EQ(gimmick->hits.size(), 1u);
    EXPECT_EQ(gimmick->hits[0], engine::Vec3(0, 2, 0));
    EXPECT_EQ(gimmick->lastAttacker, control);
    control->ManualFixedUpdate(dt, Motion::Idle, {0, 0, 10}, 1);
    EXPECT_EQ(gimmick->hits.size(), 1u);
    // A gimmick destroyed before the report is skipped.
    control->OnCollisionEnterPart(*Parts().Hips(), b);
    engine::DestroyImmediate(gimmickObject);
    control->ManualFixedUpdate(dt, Motion::Idle, {0, 0, 10}, 1);
    EXPECT_TRUE(control->PendingGimmicks().empty());
}

// A gimmick may destroy the body inside its report: the step stops there, and the other
// gimmick's report goes with the body.
TEST_F(RagdollTest, AGimmickMayDestroyTheBodyInsideItsReport) {
    engine::ComponentRegistry::Register<Shredder>();
    AddGround();
    AddCharacter();
    auto* first = scene.CreateGameObject("Saw")->AddComponent<Shredder>();
    auto* second = scene.CreateGameObject("Saw2")->AddComponent<Shredder>();
    engine::Collision a, b;
    a.gameObject = first->GetGameObject();
    b.gameObject = second->GetGameObject();
    control->OnCollisionEnterPart(*Parts().Hips(), a);
    control->OnCollisionEnterPart(*Parts().Hips(), b);
    engine::Ref<game::ManControl0> alive(control);
    control->ManualFixedUpdate(dt, Motion::Idle, {0, 0, 10}, 1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(first->hits + second->hits, 1);
}

// The first step compares with an energy of 0: a body that already holds more than the
// threshold is frozen once, then runs on.
TEST_F(RagdollTest, FirstStepBlowUpFreeze) {
    AddGround();
    AddCharacter();
    control->settings.explosionThreshold = 100;  // below the body's potential energy (~600 J)
    for (ManPart* p : man->EnumerateParts()) p->Rigidbody()->SetVelocity({0, 0, 1});
    control->ManualFixedUpdate(dt, Motion::None, {0, 0, 10}, 1);
    for (ManPart* p : man->EnumerateParts()) {
        EXPECT_EQ(p->Rigidbody()->Velocity(), engine::math::Zero) << p->GetGameObject()->Name();
        EXPECT_EQ(p->Rigidbody()->AngularVelocity(), engine::math::Zero);
        EXPECT_NEAR(p->Rigidbody()->MaxAngularVelocity(), 62.831856f, 1e-4f);
    }
    EXPECT_GT(control->PrevEnergy(), 100.0f);
    for (ManPart* p : man->EnumerateParts()) p->Rigidbody()->SetVelocity({0, 0, 1});
    control->ManualFixedUpdate(dt, Motion::None, {0, 0, 10}, 1);
    EXPECT_NEAR(Parts().Hips()->Rigidbody()->Velocity().z, 0.99f, 1e-4f);  // damped, not frozen
}

// A standing foot that sweeps backwards over the ground at sprint speed: the pinning pulls the
// body along by at most its largest acceleration, not by most of the foot's slip in one step
// (which is what set off the blow-up guard in ordinary sprints).
TEST_F(RagdollTest, PinningOfASlidingFootIsBounded) {
    AddGround();
    float x = 0;
    for (float slip : {-14.0f, -1.0f}) {
        // Each slip on a body of its own standing at rest: the fast slip's step may lift its foot.
        AddCharacter("Characters/TunedHumanoid", true, {x, 0, 0});
        ASSERT_GT(control->settings.footFrictionMaxAcceleration, 0.0f) << "Player0 bounds its pinning";
        const float cap = control->settings.footFrictionMaxAcceleration;
        const engine::Vec3 look{x, 0, 10};
        x += 3;
        for (ManPart* p : man->EnumerateParts()) {
            p->Rigidbody()->SetVelocity(engine::math::Zero);
            p->Rigidbody()->SetAngularVelocity(engine::math::Zero);
        }
        Parts().LegL()->Rigidbody()->SetVelocity({0, 0, slip});
        control->SetPrevState(true, true, true);
        control->ManualFixedUpdate(dt, Motion::Sprint, look, 1);
        ASSERT_TRUE(control->PrevPivotFootIsLeft() && control->IsGroundingL()) << "the left foot is pinned, slip " << slip;
        // The body's momentum: the joints only pass it around, the ground's friction adds little.
        auto forward = [&] {
            float p = 0;
            for (ManPart* part : man->EnumerateParts()) p += part->Rigidbody()->Mass() * part->Rigidbody()->Velocity().z;
            return p / control->Mass();
        };
        const float before = forward();
        Step();
        const float gained = forward() - before;
        // A slow slip is pinned in full (0.99 of the drag aside), a fast one up to the bound.
        const float expected = std::min(-slip * 0.99f * control->settings.footFrictionPowerFactor, cap) * dt;
        EXPECT_NEAR(gained, expected, 0.15f * expected + 0.05f) << "slip " << slip;
    }
}

// Across the hips' heading the pinning may stop the body's own sideways drift instead of the foot's
// sideways slip (mostly the body rolling over the foot, which threw it off course after a turn);
// along the heading it works on the foot's slip either way.
TEST_F(RagdollTest, PinningAcrossTheHeadingFromTheBodysDrift) {
    AddGround();
    const engine::Vec3 look{0, 0, 10};  // the hips face +z, so x is across the heading
    struct Case {
        bool sideFromBody;
        float bodySide;  // every part's sideways speed, m/s
        float footSide;  // the left leg's sideways speed on top of it
        float footBack;  // and its speed along -z
        float slipSide;  // the sideways slip the pinning should work against
    } cases[] = {
        {false, 0.0f, 1.5f, 0.0f, 1.5f},  // the foot's slip, as it is
        {true, 0.0f, 1.5f, 0.0f, 0.0f},   // the body does not drift: no sideways pull
        {true, 0.8f, 0.0f, 0.0f, 0.8f},   // the body drifts: pulled back
        {true, 0.0f, 0.0f, 1.0f, 0.0f},   // along the heading: the foot's slip still drives
    };
    auto momentum = [&] {
        engine::Vec3 p(0);
        for (ManPart* part : man->EnumerateParts()) p += part->Rigidbody()->Mass() * part->Rigidbody()->Velocity();
        return p / control->Mass();
    };
    for (const Case& c : cases) {
        // A fresh body each time, standing square to +z.
        if (root) engine::DestroyImmediate(root);
        AddCharacter();
        const float k = control->settings.footFrictionPowerFactor;
        control->sprintSettings.footFrictionSideFromBody = c.sideFromBody;
        for (ManPart* part : man->EnumerateParts()) {
            part->Rigidbody()->SetVelocity({c.bodySide, 0, 0});
            part->Rigidbody()->SetAngularVelocity(engine::math::Zero);
        }
        Parts().LegL()->Rigidbody()->SetVelocity({c.bodySide + c.footSide, 0, -c.footBack});
        // The controller's velocity is a moving average: fill it with the body's velocity.
        for (int i = 0; i < 10; ++i) control->UpdateCenterOfMass();
        const engine::Vec3 body = control->Velocity();
        const engine::Vec3 slip = control->PinningSlip(*Parts().LegL(), c.sideFromBody);
        EXPECT_NEAR(slip.x, c.sideFromBody ? body.x : c.bodySide + c.footSide, 1e-4f);
        EXPECT_NEAR(slip.z, -c.footBack, 1e-4f);

        control->SetPrevState(true, true, true);
        const engine::Vec3 before = momentum();
        control->ManualFixedUpdate(dt, Motion::Sprint, look, 1);
        ASSERT_TRUE(control->PrevPivotFootIsLeft() && control->IsGroundingL()) << "the left foot is pinned";
        Step();
        const engine::Vec3 gained = momentum() - before;
        // The pull of the pinning, 0.99 of the drag aside; the ground's friction on the feet adds
        // a few cm/s.
        EXPECT_NEAR(gained.x, -k * 0.99f * c.slipSide * dt, 0.06f) << c.sideFromBody << " " << c.bodySide << " " << c.footSide;
        if (c.footBack > 0) {
            EXPECT_GT(gained.z, 0.5f * k * c.footBack * dt) << "driven along the heading";
        }
    }
}

// The sideways pull works on the body's drift of this step: the controller's moving average lags
// by some 40 ms, in which the bounded pull overshot a turn by metres per second.
TEST_F(RagdollTest, SidewaysPinningUsesThisStepsDrift) {
    AddGround();
    AddCharacter();
    auto setAll = [&](const engine::Vec3& v) {
        for (ManPart* part : man->EnumerateParts()) {
            part->Rigidbody()->SetVelocity(v);
            part->Rigidbody()->SetAngularVelocity(engine::math::Zero);
        }
    };
    setAll(engine::math::Zero);
    for (int i = 0; i < 10; ++i) control->UpdateCenterOfMass();
    setAll({0.8f, 0, 0});  // the hips face +z: a sudden drift across the heading
    control->UpdateCenterOfMass();
    ASSERT_LT(control->Velocity().x, 0.2f) << "the moving average still remembers the standing body";
    EXPECT_NEAR(control->CurrentVelocity().x, 0.8f, 1e-4f);
    EXPECT_NEAR(control->PinningSlip(*Parts().LegL(), true).x, 0.8f, 1e-4f);
}

// Steering to the look direction: the pinning splits along and across it, and along it brakes
// only a body running on course, and no more than its own forward speed; a body still running the
// old way is turned, not braked.
TEST_F(RagdollTest, PinningSteersToTheLookDirection) {
    AddGround();
    const engine::Vec3 x{1, 0, 0};  // the look direction; the hips face +z
    enum class Along { FootSlip, BodySpeed, None };
    struct Case {
        const char* name;
        bool steers;
        engine::Vec3 body;  // every part's velocity
        float foot;         // the left leg's velocity along x (its z is the body's)
        Along along;        // what the pull along x works against
    } cases[] = {
        {"off: the design's pinning", false, {5, 0, 0}, 1.0f, Along::FootSlip},
        {"on course: braked as designed", true, {5, 0, 0}, 1.0f, Along::FootSlip},
        {"slow: the brake bounded by the body's speed", true, {0.5f, 0, 0}, 2.0f, Along::BodySpeed},
        {"off course: turned, not braked", true, {0, 0, 5}, 1.0f, Along::None},
        {"the old way: driven the new way", true, {-3, 0, 0}, -3.0f, Along::FootSlip},
    };
    for (const Case& c : cases) {
        if (root) engine::DestroyImmediate(root);
        AddCharacter();
        auto& s = control->sprintSettings;
        s.footFrictionSideFromBody = true;
        s.footFrictionSteersToLook = c.steers;
        control->settings.footFrictionMaxAcceleration = 0;  // unbounded, to read the rule alone
        const float k = control->settings.footFrictionPowerFactor;
        for (ManPart* part : man->EnumerateParts()) {
            part->Rigidbody()->SetVelocity(c.body);
            part->Rigidbody()->SetAngularVelocity(engine::math::Zero);
        }
        Parts().LegL()->Rigidbody()->SetVelocity({c.foot, 0, c.body.z});
        control->UpdateCenterOfMass();
        const engine::Vec3 v = control->CurrentVelocity();  // the leg's speed shifts it a little
        const float along = c.along == Along::FootSlip ? -k * c.foot : c.along == Along::BodySpeed ? -k * v.x : 0.0f;
        const engine::Vec3 a = control->PinningAcceleration(*Parts().LegL(), s, x);
        EXPECT_NEAR(a.x, along, 1e-3f * k) << c.name;
        EXPECT_NEAR(a.z, -k * v.z, 1e-3f * k) << c.name << ": the body's drift across the look direction";
        EXPECT_EQ(a.y, 0.0f) << c.name;
    }
    // The bound still holds over the whole pull.
    control->settings.footFrictionMaxAcceleration = 165;
    for (ManPart* part : man->EnumerateParts()) part->Rigidbody()->SetVelocity({0, 0, 10});
    control->UpdateCenterOfMass();
    EXPECT_NEAR(glm::length(control->PinningAcceleration(*Parts().LegL(), control->sprintSettings, x)), 165.0f, 1e-2f);

    // In a step: the hips still face +z while the look has turned to +x, and the body drifts on
    // along +z over a planted foot. Split by the hips' heading that is no slip at all; split by the
    // look direction it is drift across it, pulled back.
    auto momentumZ = [&] {
        float p = 0;
        for (ManPart* part : man->EnumerateParts()) p += part->Rigidbody()->Mass() * part->Rigidbody()->Velocity().z;
        return p / control->Mass();
    };
    float gained[2] = {0, 0}, drift = 0, k = 0;
    for (bool steers : {false, true}) {
        if (root) engine::DestroyImmediate(root);
        AddCharacter();
        control->sprintSettings.footFrictionSteersToLook = steers;
        k = control->settings.footFrictionPowerFactor;
        for (ManPart* part : man->EnumerateParts()) {
            part->Rigidbody()->SetVelocity({0, 0, 1});
            part->Rigidbody()->SetAngularVelocity(engine::math::Zero);
        }
        Parts().LegL()->Rigidbody()->SetVelocity(engine::math::Zero);
        control->SetPrevState(true, true, true);
        drift = momentumZ();
        control->ManualFixedUpdate(dt, Motion::Sprint, control->Position() + engine::Vec3(10, 0, 0), 1);
        ASSERT_TRUE(control->PrevPivotFootIsLeft() && control->IsGroundingL()) << "the left foot is pinned";
        Step();
        gained[steers] = momentumZ() - drift;
    }
    // Both lose the same to the sliding right foot's friction; only the look's split pulls back.
    EXPECT_NEAR(gained[1] - gained[0], -k * 0.99f * drift * dt, 0.05f);
    EXPECT_GT(gained[0], -0.25f) << "no pull along the hips' heading over a planted foot";
}

// Without ground under the hips the feet never count as standing, however close they are.
TEST_F(RagdollTest, NoGroundingWithoutDetectedGround) {
    AddCharacter();  // no ground at all: the feet stand at y = 0 in the air
    control->ManualFixedUpdate(dt, Motion::Idle, {0, 0, 10}, 1);
    EXPECT_FALSE(control->IsDetectingGround());
    EXPECT_FALSE(control->IsGrounding());
    EXPECT_FALSE(control->IsGroundingL() || control->IsGroundingR());

    // A ground that is not marked as such does not count either.
    engine::GameObject* slab = scene.CreateGameObject("Slab");
    slab->GetTransform()->SetPosition({0, -0.5f, 0});
    slab->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    control->UpdateGrounding();
    EXPECT_FALSE(control->IsDetectingGround());

    slab->AddComponent<game::Ground>();
    control->UpdateGrounding();
    EXPECT_TRUE(control->IsDetectingGround());
    EXPECT_NEAR(control->GroundPosY(), 0.0f, 0.02f);
    EXPECT_TRUE(control->IsGroundingL() && control->IsGroundingR());
}

// On a slope a foot half a stride ahead stands higher than the ground under the hips by more than
// the threshold: it counts as standing when it is near the ground's plane, and a lifted foot
// still does not.
TEST_F(RagdollTest, FeetStandOnTheSlopeUnderThem) {
    constexpr float kSlope = 15.0f;
    engine::GameObject* slab = scene.CreateGameObject("Slope", level->GetTransform());
    const engine::Quat tilt = engine::math::AngleAxis(-kSlope, engine::math::Right);  // rising along +z
    slab->GetTransform()->SetRotation(tilt);
    slab->GetTransform()->SetPosition(tilt * engine::Vec3(0, -0.5f, 0));  // the top face through the origin
    slab->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    slab->AddComponent<game::Ground>();
    AddCharacter();
    const float rise = std::tan(glm::radians(kSlope));
    auto placeFoot = [&](ManPart* leg, float z, float above) {
        const engine::Vec3 end = leg->EndPos();
        leg->GetTransform()->Translate(engine::Vec3(end.x, z * rise + above, z) - end);
    };
    placeFoot(Parts().LegL(), 0.6f, 0.01f);  // 0.17 m above the ground under the hips
    placeFoot(Parts().LegR(), 0.0f, 0.01f);
    control->UpdateGrounding();
    ASSERT_TRUE(control->IsDetectingGround());
    EXPECT_TRUE(control->IsGroundingL());
    EXPECT_TRUE(control->IsGroundingR());
    placeFoot(Parts().LegL(), 0.6f, 0.15f);
    control->UpdateGrounding();
    EXPECT_FALSE(control->IsGroundingL());
    EXPECT_TRUE(control->IsGroundingR());
}

TEST_F(RagdollTest, ContactsAreRelayedAndHardGroundHitsReported) {
    engine::ComponentRegistry::Register<Owner>();
    engine::GameObject* ground = AddGround();
    AddCharacter("Characters/TunedHumanoid", false);
    auto* owner = root->AddComponent<Owner>();
    control->ManualStart(owner, false);
    EXPECT_EQ(Parts().TriggerCollider()->GetGameObject()->Layer(), engine::Layers::Default);
    engine::Collision soft, hard;
    soft.gameObject = hard.gameObject = ground;
    soft.relativeVelocity = {0, 3.5f, 0};  // 12.25 < 12.5
    hard.relativeVelocity = {0, 3.6f, 0};
    Parts().Head()->OnCollisionEnter(soft);
    Parts().Head()->OnCollisionEnter(hard);
    EXPECT_EQ(owner->collisions, 2);
    EXPECT_EQ(owner->hardLandings, 1);

    auto* groundCollider = ground->GetComponent<engine::BoxCollider>();
    Parts().LegL()->OnTriggerEnter(*groundCollider);
    Parts().Hips()->OnTriggerEnter(*groundCollider);  // not a foot: not a standing ground
    ASSERT_EQ(control->CollisionGrounds().size(), 1u);
    Parts().LegR()->OnTriggerEnter(*groundCollider);
    EXPECT_EQ(control->CollisionGrounds().size(), 1u);  // the same ground once
    Parts().LegL()->OnTriggerExit(*groundCollider);
    Parts().LegR()->OnTriggerExit(*groundCollider);
    EXPECT_TRUE(control->CollisionGrounds().empty());
    EXPECT_EQ(owner->triggerEnters, 3);
    EXPECT_EQ(owner->triggerExits, 2);

    // A destroyed owner is no longer called.
    engine::DestroyImmediate(owner);
    Parts().Head()->OnCollisionEnter(hard);
}

TEST_F(RagdollTest, JointTableAndUnknownParts) {
    AddCharacter();
    const auto* knee = control->FindJointInfo(Parts().LegL());
    ASSERT_TRUE(knee);
    EXPECT_EQ(knee->parent.Get(), Parts().ThighL());
    EXPECT_EQ(knee->defaultRotationAngle, 0.0f);
    EXPECT_EQ(knee->rotationAxisInParentLocal, engine::Vec3(-1, 0, 0));
    const auto* elbow = control->FindJointInfo(Parts().ForearmR());
    ASSERT_TRUE(elbow);
    EXPECT_EQ(elbow->rotationAxisInParentLocal, engine::Vec3(1, 0, 0));
    EXPECT_EQ(control->FindJointInfo(Parts().UpperArmL())->defaultRotationAngle, 180.0f);
    EXPECT_EQ(control->FindJointInfo(Parts().Hips()), nullptr);

    engine::LogCapture log;
    game::PidControllerQ pid(game::PidSettings{1, 0, 0});
    control->UpdateJointPid(dt, Parts().Hips(), pid, 0, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "知らないパーツ"));

    EXPECT_THROW(control->GetMotionSettings(Motion::None), std::out_of_range);
    EXPECT_THROW(control->GetMotionSettings(static_cast<Motion>(7)), std::out_of_range);
    // Inside a step an unknown motion is logged and treated as limp, never thrown.
    control->ManualFixedUpdate(dt, static_cast<Motion>(7), {0, 0, 10}, 1);
    EXPECT_EQ(control->PrevMotion(), Motion::None);
}

// Idle on flat ground: the body stands, grounded on both feet, facing the look target.
TEST_F(RagdollTest, IdleStandsOnTheGround) {
    AddGround();
    AddCharacter();
    const float standing = control->Position().y;
    for (int i = 0; i < 240; ++i) {
        control->ManualFixedUpdate(dt, Motion::Idle, {0, 1, 10}, 1);
        Step();
    }
    EXPECT_GT(control->Position().y, 0.9f * standing);
    EXPECT_TRUE(control->IsGrounding());
    EXPECT_LT(engine::math::Angle(engine::math::HorizontalDirection(control->Forward()), engine::math::Forward), 5.0f);
    EXPECT_NEAR(control->Mass(), 67.6f, 0.01f);
}

// The step reads each body's rotation once and keeps it only while it runs: a body turned between
// two steps is driven, and reported, from its new heading.
TEST_F(RagdollTest, ABodyTurnedBetweenStepsIsDrivenFromItsNewHeading) {
    AddGround();
    AddCharacter();
    for (int i = 0; i < 60; ++i) {
        control->ManualFixedUpdate(dt, Motion::Idle, {0, 1, 10}, 1);
        Step();
    }
    const float settled = glm::length(control->Controller(8).PrevError().inner);
    EXPECT_LT(settled, 0.1f);
    root->GetTransform()->SetRotation(engine::math::AngleAxis(90, engine::math::Up));
    Step();
    const engine::Vec3 heading = engine::math::HorizontalDirection(control->Forward());
    EXPECT_LT(engine::math::Angle(heading, engine::math::Right), 20.0f);
    control->ManualFixedUpdate(dt, Motion::Idle, {0, 1, 10}, 1);
    // The chest's error is the quarter angle (radians) between its heading and the look target.
    EXPECT_NEAR(glm::length(control->Controller(8).PrevError().inner), 0.25f * engine::math::Deg2Rad * 90, 0.1f);
    EXPECT_EQ(engine::math::HorizontalDirection(control->Forward()), heading);
}
