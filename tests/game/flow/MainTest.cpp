/*
 * Runs the game's Main component frame by frame through level sequences and checks which level
 * follows, what is saved, shown and reported, and when an interstitial is requested. The
 * DriverTest fixture connects Main to a system service with a temporary preference file, a
 * recording test kit and a frame loop. Start has to come before the other helpers, because it
 * creates the objects they use. A test then sets the state of the running level, lets simulated
 * time pass, and looks at the level that is loaded afterwards. The two MainStatics tests call
 * conversion functions without a scene.
 */
#include "game/flow/Main.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/flow/FlowAssetTypes.h"
#include "game/flow/LevelComplete.h"
#include "game/flow/LevelFailedBanner.h"
#include "game/flow/LevelTable.h"
#include "game/level/Level.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderTypes.h"
#include "game/enemies/EnemyTypes.h"
#include "game/gimmicks/GimmickTypes.h"
#include "game/level/LevelTypes.h"
#include "game/player/Player.h"
#include "game/ragdoll/RagdollTypes.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;
using game::Level;
using game::Main;
using Quarn::Vimmo::SystemService;
using zorbatek_test::TempFolder;

namespace {

// Simulated length of one frame. Waits are counted in these steps and not in real time, so results
// do not depend on the speed of the machine.
constexpr float kFrame = 1.0f / 60.0f;

// The marketing test kit's seam: records what the driver tells it.
class KitProbe final : public engine::Component, public game::ICpiTestKit {
    ZB_COMPONENT(KitProbe)
public:
    void OnLevelStart() override { ++starts; }
    // Keeps the flag of each call in order, so a test can check both how many levels ended and
    // which end was announced as the last.
    void OnLevelEnd(bool last) override { ends.push_back(last); }
    int starts = 0;
    std::vector<bool> ends;
};

// A running game scene: the driver with its banners, a hub saving into a temporary folder, and
// a level table of the test data whose levels hold the game's own player and one enemy far off.
// Levels are driven to their end by setting their state.
class DriverTest : public testing::Test {
protected:
    void SetUp() override {
        // The initialiser of a function-level static runs once per process, so the types are
        // registered for the first test and not again for later ones.
        static bool registered = [] {
            engine::RegisterPhysicsComponents();
            engine::RegisterRenderTypes();
            game::RegisterRagdollTypes();
            game::RegisterLevelTypes();
            game::RegisterEnemyTypes();
            game::RegisterGimmickTypes();
            game::RegisterFlowAssetTypes();
            engine::ComponentRegistry::Register<game::Player>();
            return true;
        }();
        (void)registered;
        // Layers, roots, data folder, time and active scene are static state. They are set here so
        // that a test does not start with what an earlier one left behind.
        engine::Layers::Reset();
        savedRoots = Resources::Roots();
        // The default root stays beside the test folder because the test levels use the game's own
        // player.
        Resources::SetRoots({std::string(ZORBATEK_TEST_DATA) + "/flow/driver", Resources::DefaultRoot()});
        engine::DataFolder::SetPath(folder.Path());
        engine::Time::Reset();
        engine::Scene::SetActive(&scene);
    }
    void TearDown() override {
        Resources::SetRoots(savedRoots);
        engine::DataFolder::SetPath("");
    }

    // Builds the driver on the named table (none: start-up looks the table up itself).
    Main& Start(const char* table) {
        // The service is built on the store, so the store must exist first. Its file lies in the
        // temporary folder, away from real preferences.
        store.emplace(folder.Join("prefs.json"));
        service.emplace(*store);
        service->SetInstallFolders(folder.Join("gone/app"), folder.Join("gone/app/assets"));
        // A fixed seed makes the draw repeatable, so runs do not differ by the group that was
        // drawn.
        service->SetAbTestDrawSeed(7);
        // Keeps the event names and drops the numbers, since the tests count events and compare
        // their order.
        service->SetLevelEventSink([this](const std::string& name, float, float, double) { events.push_back(name); });
        engine::GameObject* root = engine::GameObject::Create("Main");
        main = root->AddComponent<Main>();
        engine::GameObject* complete = engine::GameObject::Create("LevelComplete", root->GetTransform());
        main->levelComplete = complete->AddComponent<game::LevelComplete>();
        engine::GameObject* failed = engine::GameObject::Create("LevelFailed", root->GetTransform());
        main->levelFailed = failed->AddComponent<game::LevelFailedBanner>();
        kit = root->AddComponent<KitProbe>();
        main->SetCpiTestKit(engine::InterfaceRef<game::ICpiTestKit>(kit));
        main->SetSystemService(&*service);
        // Without a name the table is left unset, which sends Main through its own lookup.
        if (table) main->SetLevelTable(game::LevelTable::Load(table));
        loop.SetDriver(main);
        // Start-up happens in this first frame, so whatever Main needs has to be connected above.
        // When Start returns, the first level is loaded or the sequence has stopped.
        Frames(1);
        return *main;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame(kFrame);
    }
    // Adding 0.5 before the cut to int rounds to the nearest frame: 3.2 s gives 192 frames, 1.7 s
    // gives 102. Without it a quotient just under a whole number would lose a frame.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
    Level& CurrentLevel() {
        Level* l = main->GetLevel();
        EXPECT_NE(l, nullptr);
        return *l;
    }
    std::string LevelName() { return main->GetLevel() ? main->GetLevel()->GetGameObject()->Name() : "<none>"; }
    // Ends the running level and lets the sequence reach the next level's load.
    void End(Level::StateType state, float wait) {
        // The wait has to outlast the result display. Tests pass 3.2 s after a clear and 1.7 s
        // after a failure, whose banner stays for 1.5 s.
        CurrentLevel().SetState(state);
        Seconds(wait);
    }
    int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    // Members are destroyed in reverse order. The folder comes first so that it outlives the store
    // writing into it, and the store comes before the service that refers to it.
    TempFolder folder;
    std::vector<std::string> savedRoots;
    engine::Scene scene{"Game"};
    engine::FrameLoop loop{scene};
    std::optional<engine::PreferenceStore> store;
    std::optional<SystemService> service;
    Main* main = nullptr;
    KitProbe* kit = nullptr;
    std::vector<std::string> events;
};

}  // namespace

TEST(MainStatics, TargetFrameRateRoundsHalvesToEvenAndRefusesAZeroDenominator) {
    struct Case {
        std::uint32_t num, den;
        std::optional<int> fps;
    };
    // 60000/1001 is about 59.94 and gives 60. The halves show the rounding to even: 61/2 = 30.5
    // goes down to 30, while 63/2 = 31.5 goes up to 32. A zero numerator is a valid rate of 0, but
    // a zero denominator gives no value.
    for (const Case& c : {Case{60, 1, 60}, Case{60000, 1001, 60}, Case{119880, 1000, 120}, Case{61, 2, 30},
                          Case{63, 2, 32}, Case{0, 1, 0}, Case{60, 0, std::nullopt}})
        EXPECT_EQ(Main::TargetFrameRateOf({c.num, c.den}), c.fps) << c.num << "/" << c.den;
}

TEST(MainStatics, PhysicsIntervalIsClampedTo60And480StepsPerSecond) {
    // 50 steps per second is raised to 60 and 1000 is lowered to 480; 120 lies inside the range
    // and is kept.
    EXPECT_FLOAT_EQ(Main::FixedIntervalOf(50), 1.0f / 60);
    EXPECT_FLOAT_EQ(Main::FixedIntervalOf(120), 1.0f / 120);
    EXPECT_FLOAT_EQ(Main::FixedIntervalOf(1000), 1.0f / 480);
}

TEST_F(DriverTest, StartUpAppliesTheSettingsAndLoadsTheFirstLevelInTheFirstFrame) {
    Start("seq");
    EXPECT_TRUE(main->StopError().empty());
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 1.0f / 120);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);  // the table's 0.5 acts as 1
    EXPECT_FLOAT_EQ(service->ShadowDistanceOverride(), 16);
    EXPECT_EQ(LevelName(), "A");
    EXPECT_EQ(kit->starts, 1);
    EXPECT_EQ(Count("vx_level_start"), 1);
}

TEST_F(DriverTest, StartUpStopsWithoutALevelTable) {
    // The temporary folder holds no tables, so both the group's table and the fallback are
    // missing.
    Resources::SetRoots({folder.Path()});
    LogCapture log;
    Start(nullptr);  // neither the group's table nor LevelTable_0
    const std::string& error = main->StopError();
    // rfind with position 0 is a prefix test. The group part between prefix and suffix is left
    // open because it depends on the draw.
    EXPECT_EQ(error.rfind("LevelTable_", 0), 0u) << error;
    EXPECT_NE(error.find(" is not found."), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Exception, error));
    // Further frames show that the stop lasts and no level is loaded later.
    Frames(3);
    EXPECT_EQ(main->GetLevel(), nullptr);
}

TEST_F(DriverTest, ThreeMissingLevelTemplatesStopTheSequenceWithTheIndexMovedOn) {
    LogCapture log;
    Start("missing");
    EXPECT_EQ(main->StopError(), "3回リトライしてもダメだった: 3");
    // Indices 0, 1 and 2 are tried in turn, and each missing template moves the index on by one,
    // which leaves 3. The search text further down has escaped quotes because the user record is
    // stored as a string inside the saved JSON.
    EXPECT_EQ(main->UserData().LevelIndex(), 3);
    // The moves were saved.
    EXPECT_NE(store->GetString(SystemService::SaveDataKey).find("\\\"levelIndex\\\":3"), std::string::npos);
}

TEST_F(DriverTest, AnUnforcedFailureShowsTheBannerFor1500MsAndRetriesTheSameLevel) {
    Start("seq");
    Level* first = main->GetLevel();
    CurrentLevel().SetState(Level::StateType::Failed);
    Frames(3);
    EXPECT_TRUE(main->levelFailed->Banner().Visible());
    // Three frames are 0.05 s, so 1.45 s have passed here, just short of the banner's 1.5 s. The
    // next 0.2 s make it 1.65 s, and the reload must have happened.
    Seconds(1.4f);
    EXPECT_EQ(main->GetLevel(), first) << "reloaded before the banner's 1.5 s";
    Seconds(0.2f);
    // The name is "A" before and after, so the changed pointer is what proves a reload.
    EXPECT_NE(main->GetLevel(), first);
    EXPECT_EQ(LevelName(), "A");
    EXPECT_EQ(main->UserData().LevelIndex(), 0);
    EXPECT_FALSE(main->levelFailed->Banner().Visible()) << "hidden before the load";
    EXPECT_EQ(Count("vx_level_fail"), 1);
    EXPECT_EQ(Count("vx_level_end"), 0);
    EXPECT_EQ(service->InterstitialRequestCount(), 1);
    // A retry after a failure passes 120 as the interval; moving on passes 60, as the next test
    // shows.
    EXPECT_FLOAT_EQ(service->LastInterstitialInterval(), 120);
}

TEST_F(DriverTest, AForcedNextFailureMovesOnWithTheClearedInterval) {
    Start("seq");
    End(Level::StateType::Cleared, 3.2f);
    ASSERT_EQ(LevelName(), "B");
    End(Level::StateType::Failed, 1.7f);
    EXPECT_EQ(LevelName(), "C");
    EXPECT_EQ(main->UserData().LevelIndex(), 2);
    EXPECT_EQ(Count("vx_level_fail"), 1);
    // Clearing A reports one end. The failure of B reports an end as well as a fail, because a
    // forced-next level is finished and not retried.
    EXPECT_EQ(Count("vx_level_end"), 2);
    EXPECT_FLOAT_EQ(service->LastInterstitialInterval(), 60);
}

TEST_F(DriverTest, ADebugMoveSkipsResultsReportsAndAdvertisements) {
    Start("seq");
    service->PressNextLevelButton();
    // A few frames are enough, because a debug move has no result display to wait for.
    Frames(3);
    EXPECT_EQ(LevelName(), "B");
    EXPECT_EQ(main->UserData().LevelIndex(), 1);
    EXPECT_FALSE(main->levelComplete->Visible());
    EXPECT_EQ(service->InterstitialRequestCount(), 0);
    EXPECT_EQ(Count("vx_level_end") + Count("vx_level_fail"), 0);
    EXPECT_TRUE(kit->ends.empty());
    service->PressPrevLevelButton();
    Frames(3);
    EXPECT_EQ(LevelName(), "A");
}

TEST_F(DriverTest, APreviousLevelMoveAtIndexZeroStaysAtZero) {
    Start("seq");
    service->PressPrevLevelButton();
    Frames(2);
    EXPECT_EQ(main->UserData().LevelIndex(), 0);
    EXPECT_EQ(LevelName(), "A");
}

TEST_F(DriverTest, TheLastListedLevelTellsTheKitAndTheLoopListFollows) {
    Start("seq");
    End(Level::StateType::Cleared, 3.2f);
    End(Level::StateType::Cleared, 3.2f);
    ASSERT_EQ(LevelName(), "C");
    EXPECT_EQ(kit->ends, (std::vector<bool>{false, false}));
    End(Level::StateType::Cleared, 3.2f);
    // The flag turns true when index 2, the last entry of the three-level list, ends.
    EXPECT_EQ(kit->ends.back(), true);
    EXPECT_EQ(main->UserData().LevelIndex(), 3);
    // Index 3 is the first beyond the list and picks entry (3 - 3) % 2 = 0 of the loop list B, C.
    // The following clear gives index 4, entry 1, which is "C".
    EXPECT_EQ(LevelName(), "B") << "A is left out of the loop";
    End(Level::StateType::Cleared, 3.2f);
    EXPECT_EQ(LevelName(), "C");
}

TEST_F(DriverTest, IntrSkipLevelsIsCheckedAfterTheIncrement) {
    Start("skip3");
    std::vector<int> requests;
    for (int i = 0; i < 4; ++i) {
        End(Level::StateType::Cleared, 3.2f);
        // The counter is cumulative. A check made before the increment would see 2 at the third
        // end and give 0, 0, 0, 1 instead.
        requests.push_back(service->InterstitialRequestCount());
    }
    // Stored indices 1, 2, 3, 4 after the ends: the third end is the first at 3.
    EXPECT_EQ(requests, (std::vector<int>{0, 0, 1, 2}));
}

TEST_F(DriverTest, AChallengerFailureMovesOnAndAMoveEndsTheChallenger) {
    Start("challenger");
    End(Level::StateType::Cleared, 3.2f);
    ASSERT_EQ(LevelName(), "Duel");
    EXPECT_TRUE(main->IsChallengerLevel());
    // Taken while the challenger is running, to show afterwards that its end leaves the stored
    // index alone.
    const int index = main->UserData().LevelIndex();
    // Authored without forced-next: still not retried, and counted as lost.
    End(Level::StateType::Failed, 1.7f);
    EXPECT_EQ(LevelName(), "C");
    EXPECT_FALSE(main->IsChallengerLevel());
    EXPECT_EQ(main->UserData().LastChallengerResult(), 2);
    EXPECT_EQ(main->UserData().LevelIndex(), index);
    // The next challenger comes after one ordinary end; a debug move then ends it and loads the
    // ordinary level that was due, not the one after it.
    End(Level::StateType::Cleared, 3.2f);
    ASSERT_EQ(LevelName(), "Duel");
    // The clear before this challenger has already moved the index, so it points at the ordinary
    // level that the challenger is holding back.
    const int due = main->UserData().LevelIndex();
    main->RequestNextLevel();
    Frames(3);
    EXPECT_FALSE(main->IsChallengerLevel());
    EXPECT_NE(LevelName(), "Duel");
    EXPECT_EQ(main->UserData().LevelIndex(), due);
}

TEST_F(DriverTest, AChallengersStartAndEndAreReportedAsAPair) {
    // Analytics pairs each level start with an end; a challenger used to report only its start.
    Start("challenger");
    const struct {
        Level::StateType state;
        float wait;
        const char* end;
    } cases[] = {{Level::StateType::Cleared, 3.2f, "vx_level_end"}, {Level::StateType::Failed, 1.7f, "vx_level_fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        End(Level::StateType::Cleared, 3.2f);  // an ordinary level, after which the challenger comes
        ASSERT_EQ(LevelName(), "Duel");
        // Drops the ordinary level's events and the challenger's own start. What remains must be
        // the challenger's end followed by the start of the next level.
        events.clear();
        End(c.state, c.wait);
        ASSERT_NE(LevelName(), "Duel");
        EXPECT_EQ(events, (std::vector<std::string>{c.end, "vx_level_start"}));
    }
}

TEST_F(DriverTest, AClearedChallengerWithoutRankingKeepsTheIndex) {
    Start("challenger");
    End(Level::StateType::Cleared, 3.2f);
    ASSERT_EQ(LevelName(), "Duel");
    const int index = main->UserData().LevelIndex();
    End(Level::StateType::Cleared, 3.2f);
    EXPECT_EQ(main->UserData().LevelIndex(), index) << "a challenger never moves the index";
    // A win is stored as 1, a loss as 2 in the failure test, and a new record holds 0.
    EXPECT_EQ(main->UserData().LastChallengerResult(), 1);
    // The end of the challenger sets the count back to 0, so an ordinary level has to end before
    // the next one comes.
    EXPECT_EQ(main->UserData().LevelEndCountSinceLastChallenger(), 0);
}

TEST_F(DriverTest, ASoundSettingPlaysAtMostOncePerIntervalOfPlayTime) {
    Start("seq");
    // Two settings are used together to show that throttling one does not hold back the other.
    game::SoundSettings throttled, other;
    engine::ReadContext ctx;
    engine::ReadRecord(throttled, engine::Json::parse(R"({"clipNames": ["a"], "interval": 0.2})"), ctx);
    engine::ReadRecord(other, engine::Json::parse(R"({"clipNames": ["b"], "interval": 0})"), ctx);
    int plays = 0, otherPlays = 0;
    const float from = main->PlayTime();
    for (int i = 0; i < 60; ++i) {
        // A call that passes also starts the interval for that setting, so it is made exactly once
        // per frame here.
        plays += main->PassSoundThrottle(throttled);
        otherPlays += main->PassSoundThrottle(other);
        Frames(1);
    }
    const float span = main->PlayTime() - from;
    // Sixty frames are about 1 s of play time, and 1 / 0.2 is about 5. The margin of one on both
    // sides allows for the first immediate play and for frame and float rounding. An interval of 0
    // lets all 60 calls pass.
    EXPECT_LE(plays, static_cast<int>(span / 0.2f) + 1);
    EXPECT_GE(plays, static_cast<int>(span / 0.2f) - 1);
    EXPECT_EQ(otherPlays, 60);
}
