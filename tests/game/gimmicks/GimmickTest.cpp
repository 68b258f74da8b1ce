// A gimmick's onHit: listeners authored in a template, kept by clones, and told once per physics
// step per ragdoll, with the latest contact's velocity, when a real ragdoll runs into it.
#include "GimmickFixture.h"

#include "engine/physics/Collision.h"
#include "engine/physics/ICollisionReceiver.h"
#include "game/gimmicks/Gimmick.h"
#include "game/gimmicks/SoundPlayer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gimmick_test {
namespace {

namespace fs = std::filesystem;
using engine::Vec3;
using game::Gimmick;

/// A listener of another object: keeps every record it is given.
class HitRecorder final : public engine::Component {
    ZB_COMPONENT(HitRecorder)
public:
    void Record(const Gimmick::GimmickEventArgs& e) { hits.push_back(e); }
    void Reflect(engine::FieldList& f) override { f.Handler("Record", &HitRecorder::Record); }
    std::vector<Gimmick::GimmickEventArgs> hits;
};

/// Sits on the gimmick and notes the relative velocity of every contact the world reports.
class ContactLog final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(ContactLog)
public:
    void OnCollisionEnter(const engine::Collision& c) override { velocities.push_back(c.relativeVelocity); }
    std::vector<Vec3> velocities;
};

// A wall in front of the body that tells a recorder and plays a sound when touched.
constexpr const char* kTrap = R"({
  "name": "Trap",
  "components": [
    { "type": "BoxCollider", "size": [3, 3, 0.2] },
    { "type": "Gimmick", "onHit": [ { "target": "Recorder", "handler": "Record" },
                                    { "target": "Speaker", "handler": "Play" } ] } ],
  "children": [ { "name": "Recorder", "components": [ { "type": "HitRecorder" } ] },
                { "name": "Speaker", "components": [ { "type": "SoundPlayer", "manual": true } ] } ]
})";

class OnHitTest : public GimmickTest {
protected:
    void SetUp() override {
        GimmickTest::SetUp();
        engine::ComponentRegistry::Register<HitRecorder>();
        engine::ComponentRegistry::Register<ContactLog>();
        dataRoot = fs::temp_directory_path() / ("zorbatek-gimmicks-" + std::to_string(::getpid()));
        fs::create_directories(dataRoot / "Gimmicks");
        std::ofstream(dataRoot / "Gimmicks" / "Trap.json") << kTrap;
        engine::Resources::SetRoots({dataRoot.string(), engine::Resources::DefaultRoot()});
    }
    void TearDown() override {
        engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
        std::error_code ec;
        fs::remove_all(dataRoot, ec);
        GimmickTest::TearDown();
    }
    engine::GameObject* AddTrap(const Vec3& position) {
        trap = engine::Resources::Load<engine::Template>("Gimmicks/Trap");
        EXPECT_TRUE(trap);
        return engine::Instantiate(*trap->Root(), position, engine::math::Identity, level->GetTransform());
    }
    static HitRecorder& RecorderOf(engine::GameObject* g) {
        return *g->GetTransform()->Find("Recorder")->GetGameObject()->GetComponent<HitRecorder>();
    }
    static game::SoundPlayer& SpeakerOf(engine::GameObject* g) {
        return *g->GetTransform()->Find("Speaker")->GetGameObject()->GetComponent<game::SoundPlayer>();
    }
    fs::path dataRoot;
    std::shared_ptr<engine::Template> trap;
};

TEST_F(OnHitTest, TemplateBindingsReachTheHandlersOfTheirOwnClone) {
    AddCharacter();
    engine::GameObject* a = AddTrap({0, 0, 5});
    engine::GameObject* b = AddTrap({0, 0, -5});
    Gimmick* gimmick = a->GetComponent<Gimmick>();
    gimmick->OnHitMan(*control, {1, 2, 3});
    ASSERT_EQ(RecorderOf(a).hits.size(), 1u);
    const Gimmick::GimmickEventArgs& e = RecorderOf(a).hits[0];
    EXPECT_EQ(e.Sender, gimmick);
    EXPECT_EQ(e.Attacker, control);
    EXPECT_EQ(e.Velocity, Vec3(1, 2, 3));
    EXPECT_EQ(SpeakerOf(a).CurrentPlayCount(), 1);  // Play takes no arguments and serves the event
    EXPECT_TRUE(RecorderOf(b).hits.empty());
    EXPECT_EQ(SpeakerOf(b).CurrentPlayCount(), 0);
    EXPECT_TRUE(RecorderOf(trap->Root()).hits.empty());
    // The gimmicks' SoundPlayer is its own type beside the framework's.
    EXPECT_EQ(std::string(SpeakerOf(a).TypeName()), "SoundPlayer");
    EXPECT_TRUE(engine::ComponentRegistry::Has("Gimmick"));
}

TEST_F(OnHitTest, ARagdollRunningIntoTheGimmickTellsItOncePerStepWithTheLatestContact) {
    AddCharacter();
    engine::GameObject* wall = AddTrap({0, 1, 0.6f});
    auto* contacts = wall->AddComponent<ContactLog>();
    for (game::ManPart* p : man->EnumerateParts()) p->Rigidbody()->SetVelocity({0, 0, 5});
    HitRecorder& recorder = RecorderOf(wall);

    int stepsWithSeveralContacts = 0, reports = 0;
    std::vector<Vec3> lastStep;  // contacts of the step before
    for (int i = 0; i < 40; ++i) {
        const size_t before = recorder.hits.size();
        control->ManualFixedUpdate(dt, game::ManControl::Motion::None, {0, 0, 10}, 1);
        if (lastStep.empty()) {
            EXPECT_EQ(recorder.hits.size(), before) << "step " << i;
        } else {
            ASSERT_EQ(recorder.hits.size(), before + 1) << "step " << i;
            // The wall sees the part's velocity minus its own; the part the opposite.
            EXPECT_EQ(recorder.hits.back().Velocity, -lastStep.back());
            ++reports;
        }
        contacts->velocities.clear();
        Step();
        lastStep = contacts->velocities;
        if (lastStep.size() >= 2) ++stepsWithSeveralContacts;
    }
    EXPECT_GT(reports, 0);
    EXPECT_GT(stepsWithSeveralContacts, 0) << "no step had two touches";
}

}  // namespace
}  // namespace gimmick_test
