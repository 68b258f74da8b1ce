// The challenger on a real body: its label shows the rival's name and flag (each hidden when the
// profile lacks it), follows the body without its turns and faces the camera; skins go to its
// controller.
#include "game/level/LevelFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "game/enemies/EnemyChallenger.h"
#include "game/progression/ChallengerProfileTable.h"

#include <memory>

using engine::Vec3;
using game::ChallengerProfile;
using game::EnemyChallenger;
using namespace level_test;

class EnemyChallengerTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        engine::RegisterUiTypes();
    }
    /// Enemies/EnemyChallenger at (0, 0, 4), started with a profile (null: none).
    EnemyChallenger* StartChallenger(const ChallengerProfile* profile) {
        level->fieldPrefabName = "Field_Default";
        AddEnemySpawner("EnemyChallenger", {0, 0, 4});
        auto t = StubPlayerTemplate();
        level->ManualStart(*main, nullptr, camera, t.get(), {}, nullptr, nullptr, profile, nullptr, false, false, false);
        return Spawned().empty() ? nullptr : dynamic_cast<EnemyChallenger*>(Spawned()[0]);
    }
};

TEST_F(EnemyChallengerTest, TheLabelShowsWhatTheProfileHas) {
    struct Case {
        const char* what;
        std::shared_ptr<ChallengerProfile> profile;
        bool flag, name;
    } cases[] = {
        {"both", std::make_shared<ChallengerProfile>("Flags/Flag_JP", "Haruki12"), true, true},
        {"no name", std::make_shared<ChallengerProfile>("Flags/Flag_FR", ""), true, false},
        {"no flag", std::make_shared<ChallengerProfile>("", "Lucien"), false, true},
        {"no profile", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyChallenger* e = StartChallenger(c.profile.get());
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->canvas && e->countryFlagImage && e->nameText) << "the template's label";
        EXPECT_TRUE(e->EnableSkin());
        EXPECT_EQ(e->countryFlagImage->GetGameObject()->ActiveSelf(), c.flag);
        EXPECT_EQ(e->nameText->GetGameObject()->ActiveSelf(), c.name);
        if (c.flag) {
            EXPECT_EQ(e->countryFlagImage->sprite, c.profile->CountryFlag);
        }
        if (c.name) {
            EXPECT_EQ(e->nameText->text, c.profile->Name);
        }
        engine::DestroyImmediate(levelObject);
        levelObject = scene.CreateGameObject("Level");
        level = levelObject->AddComponent<game::Level>();
    }
}

TEST_F(EnemyChallengerTest, TheLabelFollowsTheBodyAndFacesTheCamera) {
    const ChallengerProfile profile("Flags/Flag_SE", "Alva");
    EnemyChallenger* e = StartChallenger(&profile);
    ASSERT_NE(e, nullptr);
    engine::Transform* label = e->canvas->GetTransform();
    const Vec3 offset = e->CanvasInitialPosition();
    EXPECT_GT(offset.y, 0.5f) << "above the body";
    struct Case {
        Vec3 body;
        Vec3 camera;
    } cases[] = {
        {{0, 1.1f, 4}, {0, 2.2f, -3.4f}},  // seen from behind the player
        {{3, 1.1f, 7}, {8, 3, 7}},         // from the side
        {{-2, 1.1f, 1}, {-2, 6, -2}},      // from high above
    };
    for (const Case& c : cases) {
        e->control->Teleport(c.body);
        StepPhysics();
        camera->GetTransform()->SetPosition(c.camera);
        e->ManualUpdate(dt, camera);
        EXPECT_LT(glm::distance(label->Position(), e->Position() + offset), 1e-4f);
        // Its forward runs along the line from the camera through it; its up stays in the
        // vertical plane of that line (no roll), so it reads upright.
        const Vec3 line = glm::normalize(label->Position() - c.camera);
        EXPECT_GT(glm::dot(label->Forward(), line), 0.9999f);
        EXPECT_NEAR(glm::dot(label->Right(), engine::math::Up), 0, 1e-4f);
        EXPECT_GT(label->Up().y, 0);
    }
    EXPECT_EQ(e->canvas->worldCamera.Get(), camera) << "drawn through the scene camera";
}

TEST_F(EnemyChallengerTest, ACameraInsideTheLabelLeavesItsTurnAlone) {
    const ChallengerProfile profile("Flags/Flag_SE", "Alva");
    EnemyChallenger* e = StartChallenger(&profile);
    ASSERT_NE(e, nullptr);
    camera->GetTransform()->SetPosition({0, 2.2f, -3.4f});
    e->ManualUpdate(dt, camera);
    const engine::Quat turned = e->canvas->GetTransform()->Rotation();
    camera->GetTransform()->SetPosition(e->canvas->GetTransform()->Position());
    e->ManualUpdate(dt, camera);
    EXPECT_TRUE(engine::math::IsFinite(e->canvas->GetTransform()->Rotation()));
    EXPECT_LT(engine::math::Angle(e->canvas->GetTransform()->Rotation(), turned), 1e-3f);
    e->ManualUpdate(dt, nullptr);  // no camera: it still follows the body
    EXPECT_LT(glm::distance(e->canvas->GetTransform()->Position(), e->Position() + e->CanvasInitialPosition()), 1e-4f);
}
