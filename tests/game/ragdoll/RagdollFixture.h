#pragma once
// Shared fixture of the ragdoll tests: a running scene with the humanoid template instantiated
// under a level that keeps severed pieces, optionally on a ground.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/resources/Material.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/IManPartPieceRegistry.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/RagdollTypes.h"

#include <vector>

namespace ragdoll_test {

/// Stands in for the level: keeps the pieces it is given.
class PieceKeeper final : public engine::Component, public game::IManPartPieceRegistry {
    ZB_COMPONENT(PieceKeeper)
public:
    void RegisterManPartPiece(game::ManPart& piece) override { pieces.push_back(&piece); }
    std::vector<engine::Ref<game::ManPart>> pieces;
};

class RagdollTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterPhysicsComponents();
        game::RegisterRagdollTypes();
        engine::ComponentRegistry::Register<PieceKeeper>();
        engine::Layers::Reset();
        engine::Scene::SetActive(&scene);
        level = scene.CreateGameObject("Level");
        keeper = level->AddComponent<PieceKeeper>();
    }
    void TearDown() override { engine::Scene::SetActive(nullptr); }

    /// A static ground whose top is at y = 0.
    engine::GameObject* AddGround() {
        engine::GameObject* g = scene.CreateGameObject("Ground", level->GetTransform());
        g->GetTransform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        g->AddComponent<game::Ground>();
        return g;
    }
    /// The humanoid under the level at position, started with the given settings (the tuned humanoid's
    /// by default).
    game::ManControl0* AddCharacter(const char* path = "Characters/TunedHumanoid", bool start = true,
                                    engine::Vec3 position = engine::math::Zero) {
        auto t = engine::Resources::Load<engine::Template>(path);
        EXPECT_TRUE(t) << path;
        if (!t) return nullptr;
        root = engine::Instantiate(*t, position, engine::math::Identity, level->GetTransform());
        control = root->GetComponent<game::ManControl0>();
        man = root->GetComponent<game::Man>();
        if (start) control->ManualStart(nullptr, true);
        return control;
    }
    const game::Man::ManParts& Parts() const { return man->Parts(); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine::PhysicsWorld::Of(scene).Simulate(dt);
    }

    static constexpr float dt = 1.0f / 120.0f;
    engine::Scene scene{"RagdollTest"};
    engine::GameObject* level = nullptr;
    PieceKeeper* keeper = nullptr;
    engine::GameObject* root = nullptr;
    game::ManControl0* control = nullptr;
    game::Man* man = nullptr;
};

/// Largest and smallest local y over a part's mesh.
/// A material known by its path only, to tell materials apart in expectations.
inline std::shared_ptr<engine::Material> Mat(const char* name) {
    auto m = std::make_shared<engine::Material>();
    m->SetPath(name);
    return m;
}

inline void MeshYRange(const game::ManPart& part, float& lo, float& hi) {
    lo = 1e9f, hi = -1e9f;
    for (const auto& p : part.meshRenderer->SharedMesh()->Positions()) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
}

/// A horizontal world plane at height y whose front is above (or below when up is false).
inline game::Plane Horizontal(float y, bool up = true) {
    return up ? game::Plane({0, 1, 0}, -y) : game::Plane({0, -1, 0}, y);
}

}  // namespace ragdoll_test
