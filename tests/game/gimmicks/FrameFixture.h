#pragma once
// The gimmick tests' running scene driven by the real frame loop: fixed physics steps at 120 per
// second inside 60 rendered frames per second, self-running components, routines in game time and
// end-of-frame destruction, plus a log catcher and builders of bombs and breakable boxes.
#include "GimmickFixture.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Template.h"
#include "game/level/Level.h"

#include <memory>
#include <string>
#include <vector>

namespace gimmick_test {

/// Steps the world once per fixed step, as the game's driver does.
class PhysicsDriver final : public engine::FrameDriver {
public:
    explicit PhysicsDriver(engine::Scene& s) : scene(s) {}
    void DriverFixedUpdate() override { engine::PhysicsWorld::Of(scene).Simulate(engine::Time::FixedDeltaTime()); }
    engine::Scene& scene;
};

class FrameTest : public GimmickTest {
protected:
    void SetUp() override {
        GimmickTest::SetUp();
        engine::ComponentRegistry::Register<game::Level>();
        engine::Time::Reset();
        loop.SetDriver(&driver);
        logId = engine::Log::Subscribe([this](const engine::LogEntry& e) {
            if (e.level != engine::LogLevel::Info) warnings.push_back(e.text);
        });
    }
    void TearDown() override {
        engine::Log::Unsubscribe(logId);
        engine::Time::Reset();
        GimmickTest::TearDown();
    }

    /// Runs n rendered frames of frameTime seconds.
    void Frames(int n, float frameTime = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) loop.RunFrame(frameTime);
    }
    /// Runs frames until seconds of game time have passed.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    /// Warnings and errors logged so far that contain text.
    int WarningsWith(const std::string& text) const {
        int n = 0;
        for (const auto& w : warnings) n += w.find(text) != std::string::npos;
        return n;
    }

    /// A bomb ball under parent (the fixture's level by default), resting without gravity.
    template <class BombType>
    BombType* AddBomb(const char* name, const engine::Vec3& position, bool withRenderer = true,
                      engine::Transform* parent = nullptr) {
        engine::GameObject* g = scene.CreateGameObject(name, parent ? parent : level->GetTransform());
        g->GetTransform()->SetPosition(position);
        g->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        auto* body = g->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        if (withRenderer) {
            auto* f = g->AddComponent<engine::MeshFilter>();
            f->primitive = "Sphere";
            f->BuildPrimitive();
            g->AddComponent<engine::MeshRenderer>();
        }
        return g->AddComponent<BombType>();
    }

    /// A breakable box: mesh, look and body (its breakable builds the convex collider).
    engine::GameObject* AddBox(const char* name, const engine::Vec3& position, const engine::Vec3& size = {1, 1, 1},
                               float mass = 10, engine::Transform* parent = nullptr) {
        engine::GameObject* g = scene.CreateGameObject(name, parent ? parent : level->GetTransform());
        g->SetActive(false);
        g->GetTransform()->SetPosition(position);
        auto* f = g->AddComponent<engine::MeshFilter>();
        f->primitive = "Box";
        f->size = size;
        g->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(ragdoll_test::Mat("Box"));
        auto* body = g->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        body->SetUseGravity(false);
        return g;
    }

    /// The fragments now under parent.
    static std::vector<engine::Rigidbody*> FragmentsUnder(engine::GameObject* parent) {
        std::vector<engine::Rigidbody*> out;
        engine::Transform* t = parent->GetTransform();
        for (int i = 0; i < t->ChildCount(); ++i) {
            engine::GameObject* c = t->GetChild(i)->GetGameObject();
            if (c->Name() == "Fragment" && c->ActiveSelf())
                if (auto* b = c->GetComponent<engine::Rigidbody>()) out.push_back(b);
        }
        return out;
    }

    /// A template whose root is built by make (a cloud, an effect).
    template <class Make>
    static std::shared_ptr<engine::Template> MakeTemplate(const char* name, Make make) {
        auto t = std::make_shared<engine::Template>();
        engine::GameObject* root = t->Prototypes().CreateGameObject(name);
        make(*root);
        t->SetRoot(root);
        return t;
    }

    /// Hands one collision to every receiver on object, as the world does after a step.
    static void Deliver(engine::GameObject& object, const engine::Collision& c) {
        std::vector<engine::ICollisionReceiver*> receivers;
        for (const auto& comp : object.Components())
            if (auto* r = dynamic_cast<engine::ICollisionReceiver*>(comp.get())) receivers.push_back(r);
        for (auto* r : receivers) r->OnCollisionEnter(c);
    }

    PhysicsDriver driver{scene};
    engine::FrameLoop loop{scene};
    std::vector<std::string> warnings;
    int logId = 0;
};

}  // namespace gimmick_test
