// The objects as the levels wire them: buttons and what they drive taken from the shipped levels'
// data, so a weight on a button acts through the authored listeners alone.
#include "LevelObjectFixture.h"

#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/gimmicks/Bomb.h"
#include "game/gimmicks/MovingDoor.h"
#include "game/gimmicks/PressableButton.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace gimmick_test {
namespace {

namespace fs = std::filesystem;

// Points the global resource roots at a scratch directory for the length of a test. The saved
// roots must be put back, or later tests in the same process would load from a deleted directory.
class AuthoredWiringTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        saved = engine::Resources::Roots();
        // The process id keeps test processes running side by side out of each other's files.
        root = fs::temp_directory_path() / ("zorbatek-wiring-" + std::to_string(::getpid()));
        fs::create_directories(root / "Wiring");
    }
    void TearDown() override {
        engine::Resources::SetRoots(saved);
        // The error_code overload does not throw, so a failed clean-up cannot keep the base
        // TearDown from running.
        std::error_code ec;
        fs::remove_all(root, ec);
        LevelObjectTest::TearDown();
    }
    /// A template of the named children of a shipped level, under a root of its own.
    std::shared_ptr<engine::Template> Excerpt(const char* level, std::initializer_list<const char*> names) {
        std::string text;
        const std::string file = engine::Resources::ResolveFile(level, {".json"});
        EXPECT_TRUE(engine::Resources::ReadFile(file, text)) << level;
        const engine::Json j = engine::ParseJsonText(text);
        engine::Json out = {{"name", "Excerpt"}, {"children", engine::Json::array()}};
        for (const auto& c : j["children"])
            for (const char* n : names)
                if (c["name"] == n) out["children"].push_back(c);
        // Catches a level in which one of the names has been renamed or removed, or appears twice.
        EXPECT_EQ(out["children"].size(), names.size());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load reads it.
        std::ofstream(root / "Wiring" / "Excerpt.json") << out.dump();
        std::vector<std::string> roots = saved;
        // The scratch root goes in front and the shipped roots stay behind it, so whatever the
        // excerpt refers to can still be looked up there.
        roots.insert(roots.begin(), root.string());
        engine::Resources::SetRoots(roots);
        return engine::Resources::Load<engine::Template>("Wiring/Excerpt");
    }
    std::vector<std::string> saved;
    fs::path root;
};

TEST_F(AuthoredWiringTest, TheGatehouseButtonOpensItsGate) {
    auto t = Excerpt("Levels/Level_308", {"Button", "Gate", "WallW", "WallE"});
    ASSERT_TRUE(t);
    AddGround();
    engine::GameObject* g = engine::Instantiate(*t, engine::math::Zero, engine::math::Identity, level->GetTransform());
    auto* button = g->GetTransform()->Find("Button")->GetGameObject()->GetComponent<game::PressableButton>();
    auto* gate = g->GetTransform()->Find("Gate")->GetGameObject()->GetComponent<game::MovingDoor>();
    ASSERT_TRUE(button && gate);
    ASSERT_TRUE(button->pad) << "the pad reference follows the clone";
    // Compares with the pad found under the clone, so a reference left on the template's own
    // object would fail.
    EXPECT_EQ(button->pad.Get(), g->GetTransform()->Find("Button/Pad"));
    const float closedY = gate->GetTransform()->Position().y;
    // Lets everything settle with nothing on the button; a gate that opens by itself or a button
    // pressed by its own weight fails here.
    Tick(60);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FLOAT_EQ(gate->GetTransform()->Position().y, closedY);

    // Dropped from just above the button, so the press comes from physics and the gate moves
    // through the authored listener; the test never calls the gate.
    AddCrate("Crate", button->GetTransform()->Position() + engine::Vec3(0, 0.3f, 0), {0.5f, 0.5f, 0.5f}, 10);
    Tick(240);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_NEAR(gate->Openness(), 1, 1e-5);
    EXPECT_LT(gate->GetTransform()->Position().y, closedY - 2) << "sunk into the ground";
}

TEST_F(AuthoredWiringTest, TheFusePadArmsTheKegBehindTheEnemies) {
    auto t = Excerpt("Levels/Level_205", {"FusePad", "Bomb4"});
    ASSERT_TRUE(t);
    AddGround();
    engine::GameObject* g = engine::Instantiate(*t, engine::math::Zero, engine::math::Identity, level->GetTransform());
    auto* pad = g->GetTransform()->Find("FusePad")->GetGameObject()->GetComponent<game::PressableButton>();
    auto* bomb = g->GetTransform()->Find("Bomb4")->GetGameObject()->GetComponent<game::Bomb>();
    ASSERT_TRUE(pad && bomb);
    // The same settling time for pad and keg, long enough for contact with the ground to have
    // armed the bomb if it could.
    Tick(60);
    EXPECT_FALSE(pad->IsPressed());
    EXPECT_FALSE(bomb->IsTriggered()) << "resting on the ground does not arm it";

    // The crate lands on the pad and not on the keg, so the keg can be armed only through the
    // wired event.
    AddCrate("Crate", pad->GetTransform()->Position() + engine::Vec3(0, 0.3f, 0), {0.5f, 0.5f, 0.5f}, 10);
    Tick(120);
    EXPECT_TRUE(pad->IsPressed());
    EXPECT_TRUE(bomb->IsTriggered()) << "the pad's event armed the keg " << (bomb->GetTransform()->Position().z - pad->GetTransform()->Position().z) << " m away";
}

}  // namespace
}  // namespace gimmick_test
