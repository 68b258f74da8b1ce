#pragma once
// Shared fixture of the level-object tests: the gimmick fixture plus trigger volumes, crates and
// a tick that runs the self-running fixed step before each physics step, as the frame loop does.
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "GimmickFixture.h"

namespace gimmick_test {

class LevelObjectTest : public GimmickTest {
protected:
    void SetUp() override {
        GimmickTest::SetUp();
        engine::Time::SetFixedDeltaTime(dt);
    }
    /// A static trigger box of the given size centred at position, with component T on it.
    template <class T>
    T* AddVolume(const char* name, const engine::Vec3& position, const engine::Vec3& size) {
        engine::GameObject* g = scene.CreateGameObject(name, level->GetTransform());
        g->GetTransform()->SetPosition(position);
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return g->AddComponent<T>();
    }
    /// A dynamic box body (a crate) of the given size and mass, with gravity.
    engine::Rigidbody* AddCrate(const char* name, const engine::Vec3& position, const engine::Vec3& size, float mass) {
        engine::GameObject* g = scene.CreateGameObject(name, level->GetTransform());
        g->GetTransform()->SetPosition(position);
        g->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* body = g->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        return body;
    }
    /// A kinematic box body (a platform, a door) at position.
    engine::GameObject* AddKinematicBox(const char* name, const engine::Vec3& position, const engine::Vec3& size) {
        engine::GameObject* g = scene.CreateGameObject(name, level->GetTransform());
        g->GetTransform()->SetPosition(position);
        g->AddComponent<engine::BoxCollider>()->SetSize(size);
        g->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        return g;
    }
    /// n fixed steps: self-running FixedUpdate, then one physics step.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            scene.FixedUpdate();
            Step();
        }
    }
};

}  // namespace gimmick_test
