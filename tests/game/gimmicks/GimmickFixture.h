#pragma once
// Shared fixture of the gimmick tests: the ragdoll tests' running scene, with the gimmick types
// registered, the area-damage buffer allocated, and small builders of real bodies.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/enemies/Enemy.h"
#include "game/gimmicks/GimmickTypes.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/player/Player.h"
#include "game/ragdoll/RagdollFixture.h"

#include <vector>

namespace gimmick_test {

/// The skeleton's enemy does nothing when hit yet: this one records what reaches it.
class CountingEnemy final : public game::Enemy {
    ZB_COMPONENT(CountingEnemy)
public:
    void OnDamage(const engine::Vec3& damage) override { damages.push_back(damage); }
    std::vector<engine::Vec3> damages;
};

class GimmickTest : public ragdoll_test::RagdollTest {
protected:
    void SetUp() override {
        RagdollTest::SetUp();
        game::RegisterGimmickTypes();
        engine::ComponentRegistry::Register<CountingEnemy>();
        game::GimmickUtilities::Initialize();
    }

    /// A dynamic body at position with one sphere collider of radius r on its own object.
    engine::Rigidbody* AddBall(const char* name, const engine::Vec3& position, float mass = 2, float r = 0.1f) {
        engine::GameObject* g = scene.CreateGameObject(name, level->GetTransform());
        g->GetTransform()->SetPosition(position);
        g->AddComponent<engine::SphereCollider>()->SetRadius(r);
        auto* body = g->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        body->SetUseGravity(false);
        return body;
    }
    /// A ragdoll (the tuned humanoid, the player's body) at position, not started.
    engine::GameObject* AddRagdoll(const engine::Vec3& position) {
        auto t = engine::Resources::Load<engine::Template>("Characters/TunedHumanoid");
        EXPECT_TRUE(t);
        engine::GameObject* g = engine::Instantiate(*t, position, engine::math::Identity, level->GetTransform());
        for (game::ManPart* p : g->GetComponent<game::Man>()->EnumerateParts()) p->Rigidbody()->SetUseGravity(false);
        return g;
    }
    /// Linear momentum of a body.
    static engine::Vec3 Momentum(const engine::Rigidbody& b) { return b.Velocity() * b.Mass(); }
};

}  // namespace gimmick_test
