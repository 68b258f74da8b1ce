// Phantom blocks: one block per leg of a character entering the zone, none for other parts or
// for enemies that ignore them, placed at the foot, gone after their lifetime or at once when the
// character stops moving under control, and dropped from the level's list in the same step.
#include "game/level/LevelFixture.h"

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/PhantomBlock.h"
#include "game/level/PhantomBlockSpawner.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/ManPart.h"

using namespace level_test;
using engine::Vec3;
using game::ManPart;
using game::PhantomBlock;
using game::PhantomBlockSpawner;

namespace {

/// An enemy kind that runs through phantom blocks.
class GhostEnemy final : public game::Enemy {
    ZB_COMPONENT(GhostEnemy)
public:
    bool IgnorePhantomBlock() const override { return true; }
};

// Gives each test a started level with a stub player and a trigger zone that carries the spawner.
// Tests call OnTriggerEnter with a part's collider directly, and LevelStep then runs the blocks'
// lifetimes; the last test lets the physics world report the entry instead. A block shows up in
// three places that must agree: under its leg's instance id in the spawner, as an active child of
// the container, and in the level's list.
class PhantomBlockTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        engine::ComponentRegistry::Register<GhostEnemy>();
        StartWithStubPlayer();
        // The zone is added after the level has started, so ManualStart cannot have given the
        // spawner its level. OnlyLegsGetBlocks checks that it has one all the same.
        engine::GameObject* zone = scene.CreateGameObject("Zone", levelObject->GetTransform());
        auto* box = zone->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({4, 1, 4});
        spawner = zone->AddComponent<PhantomBlockSpawner>();
    }
    /// The tuned humanoid under the level, running (its previous motion a sprint).
    game::ManControl0* AddRunner(const Vec3& position) {
        auto t = engine::Resources::Load<engine::Template>("Characters/TunedHumanoid");
        EXPECT_TRUE(t);
        engine::GameObject* g = engine::Instantiate(*t, position, engine::math::Identity, levelObject->GetTransform());
        // Without gravity the body is not pulled down while the physics test waits for its trigger
        // entry.
        for (ManPart* p : g->GetComponent<game::Man>()->EnumerateParts()) p->Rigidbody()->SetUseGravity(false);
        auto* c = g->GetComponent<game::ManControl0>();
        // Blocks last only while their character moves under control. With None here they would be
        // gone at the next step, which the stunned case uses on purpose.
        c->SetPrevMotion(game::ManControl::Motion::Sprint);
        return c;
    }
    static ManPart* Part(game::ManControl0* c, ManPart::PartType type) {
        for (ManPart* p : c->GetGameObject()->GetComponent<game::Man>()->EnumerateParts())
            if (p->Type() == type) return p;
        // Null when the body has no part of this type; callers that pass the result on to
        // ColliderOf need the part to exist.
        return nullptr;
    }
    static engine::Collider& ColliderOf(ManPart* p) {
        std::vector<engine::Collider*> colliders;
        p->GetGameObject()->GetComponents(colliders);
        // EXPECT does not stop the function, so the part must really have a collider for the line
        // below to be valid.
        EXPECT_FALSE(colliders.empty());
        return *colliders.front();
    }
    /// Live blocks under the container.
    int LiveBlocks() const {
        // There may be no container yet, as when nothing has been given a block; that counts as
        // zero.
        engine::GameObject* c = spawner->Container();
        if (!c) return 0;
        int n = 0;
        // A replaced block is switched off at once but may still hang under the container, so
        // children are counted by their active flag, each adding 0 or 1.
        for (int i = 0; i < c->GetTransform()->ChildCount(); ++i)
            n += c->GetTransform()->GetChild(i)->GetGameObject()->ActiveSelf();
        return n;
    }
    // Advances the level by 1/120 s without calling StepPhysics.
    void LevelStep() { level->ManualFixedUpdate(dt, false, {0, 0}, 1, nullptr); }

    PhantomBlockSpawner* spawner = nullptr;
};

TEST_F(PhantomBlockTest, OnlyLegsGetBlocks) {
    game::ManControl0* runner = AddRunner({0, 1, 0});
    struct Case {
        ManPart::PartType type;
        bool block;
    };
    const Case cases[] = {
        {ManPart::PartType::Hips, false},      {ManPart::PartType::Head, false},
        {ManPart::PartType::ThighL, false},    {ManPart::PartType::UpperArmR, false},
        {ManPart::PartType::ForearmL, false},  {ManPart::PartType::LegL, true},
        {ManPart::PartType::LegR, true},
    };
    // No step runs between the cases, so earlier blocks stay alive and the total adds up: 0
    // through the first five parts, then 1, then 2.
    int expected = 0;
    for (const Case& c : cases) {
        ManPart* part = Part(runner, c.type);
        ASSERT_NE(part, nullptr);
        spawner->OnTriggerEnter(ColliderOf(part));
        expected += c.block;
        EXPECT_EQ(spawner->BlockOf(part->GetInstanceID()) != nullptr, c.block) << static_cast<int>(c.type);
        EXPECT_EQ(LiveBlocks(), expected);
    }
    // Blocks enter the level's list when they are made; no level step has run yet.
    EXPECT_EQ(level->PhantomBlocks().Count(), 2);
    // The container sits under the level at the origin.
    ASSERT_NE(spawner->Container(), nullptr);
    EXPECT_EQ(spawner->Container()->Name(), "PhantomBlockContainer");
    EXPECT_EQ(spawner->Container()->GetTransform()->Parent(), levelObject->GetTransform());
    EXPECT_EQ(spawner->GetLevel(), level);
}

TEST_F(PhantomBlockTest, ABlockSitsAtTheFootTurnedAndSizedAsAuthored) {
    game::ManControl0* runner = AddRunner({0, 1, 0});
    ManPart* leg = Part(runner, ManPart::PartType::LegR);
    // The leg is turned about other axes than the block's own 20 degrees, so the order of the two
    // rotations matters: the block's is applied on top of the leg's, and swapping them would give
    // another result.
    leg->GetTransform()->SetRotation(engine::math::Euler(10, 30, 0));
    spawner->blockScale = {0.6f, 0.1f, 0.8f};
    spawner->blockOffset = {0, -0.25f, 0.05f};
    spawner->blockRotation = {0, 0, 20};
    spawner->OnTriggerEnter(ColliderOf(leg));
    PhantomBlock* block = spawner->BlockOf(leg->GetInstanceID());
    ASSERT_NE(block, nullptr);
    engine::Transform* t = block->GetTransform();
    EXPECT_EQ(block->GetGameObject()->Name(), "PhantomBlock_" + std::to_string(leg->GetInstanceID()));
    // The offset is in the leg's local space, so it turns with the leg.
    EXPECT_NEAR(glm::length(t->Position() - leg->GetTransform()->TransformPoint(spawner->blockOffset)), 0, 1e-5f);
    EXPECT_LT(engine::math::Angle(t->Rotation(), engine::math::Euler(0, 0, 20) * leg->GetTransform()->Rotation()), 0.01f);
    EXPECT_EQ(t->LocalScale(), spawner->blockScale);
    auto* box = block->GetGameObject()->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The block has to be solid, since a trigger would not hold a foot.
    EXPECT_FALSE(box->IsTrigger());
    EXPECT_TRUE(box->IsInWorld());
    EXPECT_EQ(block->GetGameObject()->GetComponent<engine::MeshRenderer>(), nullptr) << "invisible unless asked";
    EXPECT_EQ(block->manControl.Get(), runner);
    EXPECT_FLOAT_EQ(block->countDown, 0.1f);

    // The flag is read when a block is made, so it is set before the other leg enters; the first
    // block was made without a mesh.
    spawner->debugShowMesh = true;
    spawner->OnTriggerEnter(ColliderOf(Part(runner, ManPart::PartType::LegL)));
    EXPECT_NE(spawner->BlockOf(Part(runner, ManPart::PartType::LegL)->GetInstanceID())->GetGameObject()->GetComponent<engine::MeshRenderer>(),
              nullptr);
}

TEST_F(PhantomBlockTest, AFootThatReentersReplacesItsBlock) {
    game::ManControl0* runner = AddRunner({0, 1, 0});
    ManPart* leg = Part(runner, ManPart::PartType::LegL);
    spawner->OnTriggerEnter(ColliderOf(leg));
    // A Ref is kept because the first block is to be replaced, and its state is still read
    // afterwards.
    engine::Ref<PhantomBlock> first(spawner->BlockOf(leg->GetInstanceID()));
    // Two steps leave 0.1 - 2/120, about 0.083, so the 0.1 expected later shows a new lifetime and
    // not the remainder of the old one.
    LevelStep();
    LevelStep();
    spawner->OnTriggerEnter(ColliderOf(leg));
    PhantomBlock* second = spawner->BlockOf(leg->GetInstanceID());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.Get());
    EXPECT_TRUE(first->IsVanished());
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf()) << "out of the world at once";
    EXPECT_EQ(LiveBlocks(), 1) << "one block per leg";
    EXPECT_FLOAT_EQ(second->countDown, 0.1f) << "a fresh lifetime";
    LevelStep();
    // The replaced block leaves the level's list only with this step, while the container count
    // was already right before it.
    EXPECT_EQ(level->PhantomBlocks().Count(), 1);
}

TEST_F(PhantomBlockTest, ABlockLivesATenthOfASecondOfSteps) {
    game::ManControl0* runner = AddRunner({0, 1, 0});
    spawner->OnTriggerEnter(ColliderOf(Part(runner, ManPart::PartType::LegL)));
    int steps = 0;
    // The cap ends the loop if a block never goes; the check on steps then fails.
    while (LiveBlocks() > 0 && steps < 100) {
        LevelStep();
        ++steps;
    }
    // 0.1 s times 120 is 12. The tolerance of one step allows for rounding when dt is subtracted
    // again and again.
    EXPECT_NEAR(steps, 12, 1) << "about 12 steps at 120 per second";
    EXPECT_EQ(level->PhantomBlocks().Count(), 0) << "dropped from the list in the step it went";
}

TEST_F(PhantomBlockTest, AStunnedOrLostCharacterLosesItsBlocksAtTheNextStep) {
    game::ManControl0* stunned = AddRunner({0, 1, 0});
    game::ManControl0* lost = AddRunner({2, 1, 0});
    for (auto* c : {stunned, lost})
        for (auto type : {ManPart::PartType::LegL, ManPart::PartType::LegR}) spawner->OnTriggerEnter(ColliderOf(Part(c, type)));
    EXPECT_EQ(LiveBlocks(), 4);
    // One step with both characters intact shows that the blocks outlive it. They still have about
    // 0.092 s left, so their loss at the next step cannot come from age.
    LevelStep();
    EXPECT_EQ(LiveBlocks(), 4);
    stunned->SetPrevMotion(game::ManControl::Motion::None);
    engine::DestroyImmediate(lost->GetGameObject());
    LevelStep();
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(level->PhantomBlocks().Count(), 0);
}

TEST_F(PhantomBlockTest, EnemiesThatIgnoreBlocksGetNone) {
    game::ManControl0* ghost = AddRunner({0, 1, 0});
    // The enemy component goes on the same object as the controller, which makes the legs belong
    // to an enemy that ignores blocks.
    ghost->GetGameObject()->AddComponent<GhostEnemy>();
    spawner->OnTriggerEnter(ColliderOf(Part(ghost, ManPart::PartType::LegL)));
    EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(PhantomBlockTest, LegsInsideTheZoneGetTheirBlocksFromARealTriggerEntry) {
    // The zone covers the whole body from the knees up too: only the two legs count.
    spawner->GetGameObject()->GetTransform()->SetPosition({0, 0.8f, 0});
    // Centred at 0.8 with a height of 2.5, the zone reaches from -0.45 to 2.05.
    spawner->GetGameObject()->GetComponent<engine::BoxCollider>()->SetSize({3, 2.5f, 3});
    AddRunner({0, 1, 0});
    StepPhysics(2);
    EXPECT_EQ(LiveBlocks(), 2);
    EXPECT_EQ(level->PhantomBlocks().Count(), 2);
}

}  // namespace
