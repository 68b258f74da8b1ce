/*
 * Checks how sound settings get from JSON tables to played clips. Tables are loaded through the
 * engine's resource roots, looked up by sound id and character name, and yield a clip name, volume
 * and pitch drawn from the authored ranges. Tests with their own JSON keep a ScratchRoot alive,
 * which puts a temporary folder in front of the roots. Playback is then checked through
 * SoundPlayer over the fake backend, and by passing table values straight to SoundManager over the
 * null backend.
 */
#include "services/sound/SoundTable.h"

#include "FakeAudio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include <unistd.h>

using game::SE;
using game::SoundTable;

namespace {

/// Resource roots with a scratch folder in front, restored afterwards.
class ScratchRoot {
public:
    // The roots are saved before the scratch folder is added, so the destructor can put back
    // exactly the earlier list.
    ScratchRoot() : old_(engine::Resources::Roots()) {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("zorbatek-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "SoundTables");
        engine::Resources::AddRootFront(dir_.string());
        // Without this, a table cached by an earlier test could be returned instead of being
        // looked up in the new root.
        engine::Resources::ClearCache();
    }
    ~ScratchRoot() {
        engine::Resources::SetRoots(old_);
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // Load follows. Only the SoundTables subfolder exists for paths to use.
    void Write(const std::string& path, const std::string& text) { std::ofstream(dir_ / (path + ".json")) << text; }

private:
    std::vector<std::string> old_;
    std::filesystem::path dir_;
};

std::shared_ptr<SoundTable> DefaultTable() { return engine::Resources::Load<SoundTable>("SoundTables/SoundTable_0"); }

TEST(SoundTableTest, DefaultTableCoversEverySoundEffect) {
    auto table = DefaultTable();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < game::SECount; ++i) {
        SE se = static_cast<SE>(i);
        // Character sounds have to go through GetPlayerSound, because GetSound throws for them.
        // The empty name selects the player's own set.
        const game::SoundSettings* s =
            game::IsManSound(se) ? table->GetPlayerSound(se, "") : table->GetSound(se);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_TRUE(s->Enable()) << i;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        for (const auto& clip : s->clipNames) EXPECT_EQ(clip.rfind("Sounds/", 0), 0u) << clip;
        if (game::IsManSound(se)) {
            EXPECT_TRUE(table->GetEnemySound(se, "")->Enable()) << i;
        }
    }
}

TEST(SoundTableTest, LookupsByKindAndName) {
    ScratchRoot root;
    root.Write("SoundTables/Test", R"({
      "masterVolume": -4,
      "levelCleared": { "clipNames": ["x"], "volumeMin": -6, "volumeMax": -6, "pitchMin": 1.5, "pitchMax": 1.5 },
      "player": { "name": "", "dead": { "clipNames": ["playerDead"] } },
      "enemyDefault": { "name": "Default", "dead": { "clipNames": ["defaultDead"] } },
      "enemies": [
        { "name": "Big", "dead": { "clipNames": ["bigDead1"] } },
        { "name": "Small", "dead": { "clipNames": ["smallDead"] } },
        { "name": "Big", "dead": { "clipNames": ["bigDead2"] } }
      ]
    })");
    auto table = engine::Resources::Load<SoundTable>("SoundTables/Test");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->MasterVolume(), -4);

    EXPECT_EQ(table->GetEnemySounds("Big").Dead().clipNames[0], "bigDead2");  // the later entry wins
    EXPECT_EQ(table->GetEnemySounds("Small").Dead().clipNames[0], "smallDead");
    // Addresses are compared because the fallback is the table's own enemyDefault, not a copy. The
    // returned reference is therefore tied to the table's lifetime.
    EXPECT_EQ(&table->GetEnemySounds("Nobody"), &table->enemyDefault);
    EXPECT_EQ(&table->GetEnemySounds(""), &table->enemyDefault);

    EXPECT_EQ(table->GetPlayerSound(SE::Dead, "")->clipNames[0], "playerDead");
    // A name given to the player lookup switches to that enemy's set, so "Small" does not give
    // playerDead.
    EXPECT_EQ(table->GetPlayerSound(SE::Dead, "Small")->clipNames[0], "smallDead");
    EXPECT_EQ(table->GetEnemySound(SE::Dead, "")->clipNames[0], "defaultDead");
    // Null means the id is not a character sound. A character sound that the data leaves out gives
    // a disabled entry instead, so callers need to check both.
    EXPECT_EQ(table->GetPlayerSound(SE::LevelCleared, ""), nullptr);
    EXPECT_EQ(table->GetEnemySound(SE::SkinViewOpen, "Big"), nullptr);
    EXPECT_FALSE(table->GetEnemySound(SE::ArcherShoot, "Big")->Enable());  // absent in data: off

    // Ids outside the table give null, while a known sound missing from the JSON, such as
    // LevelFailed, gives a disabled entry.
    EXPECT_EQ(table->GetSound(static_cast<SE>(25)), nullptr);
    EXPECT_EQ(table->GetSound(static_cast<SE>(-1)), nullptr);
    EXPECT_FALSE(table->GetSound(SE::LevelFailed)->Enable());

    // Fixed ranges give fixed values on every read.
    const game::SoundSettings* cleared = table->GetSound(SE::LevelCleared);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cleared->Volume(), -6);
        EXPECT_EQ(cleared->Pitch(), 1.5f);
        EXPECT_EQ(cleared->ClipName(), "x");
    }
}

TEST(SoundTableTest, AskingForACharacterSoundThroughGetSoundThrows) {
    auto table = DefaultTable();
    ASSERT_NE(table, nullptr);
    for (SE se : {SE::TackleStart, SE::TackleHit, SE::ArcherShoot}) {
        try {
            table->GetSound(se);
            // Records a failure without leaving the loop, so each id is reported separately.
            ADD_FAILURE() << "no throw for " << static_cast<int>(se);
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Use GetManSound instead.");
        }
    }
}

TEST(SoundTableTest, RandomReadsStayInRangeAndReachEveryClip) {
    game::SoundSettings s;
    s.clipNames = {"a", "b", "c"};
    s.volumeMin = -10;
    s.volumeMax = -2;
    s.pitchMin = 0.8f;
    s.pitchMax = 1.2f;
    std::set<std::string> seen;
    // With even draws, the chance that 200 of them miss one of three clips is about 3 * (2/3)^200,
    // far too small to make the size check flaky.
    for (int i = 0; i < 200; ++i) {
        seen.insert(s.ClipName());
        float v = s.Volume(), p = s.Pitch();
        EXPECT_TRUE(v >= -10 && v <= -2) << v;
        EXPECT_TRUE(p >= 0.8f && p <= 1.2f) << p;
    }
    EXPECT_EQ(seen.size(), 3u);
    // An empty list must give an empty name, not index into nothing.
    EXPECT_EQ(game::SoundSettings().ClipName(), "");
}

TEST(SoundTableTest, BrokenTableLoadsAsNullWithOneError) {
    ScratchRoot root;
    // A string where a list is expected rejects the whole table: the caller gets null, not a table
    // with one entry missing.
    root.Write("SoundTables/Broken", R"({ "levelCleared": { "clipNames": "not a list" } })");
    engine::LogCapture log;
    EXPECT_EQ(engine::Resources::Load<SoundTable>("SoundTables/Broken"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(SoundTableTest, RegistrationEnablesTypedLoadingAndComponentsByName) {
    game::RegisterSoundAssetTypes();
    // LoadAny is given no type, so the registration has to supply it; the cast shows that a
    // SoundTable was built.
    auto any = engine::Resources::LoadAny("SoundTables/SoundTable_0");
    EXPECT_NE(std::dynamic_pointer_cast<SoundTable>(any), nullptr);
    EXPECT_TRUE(engine::ComponentRegistry::Has("SoundManager"));
    // Components are found by their bare name as well as by a dotted, qualified one.
    EXPECT_TRUE(engine::ComponentRegistry::Has("Quarn.Vimmo.SoundPlayer"));
}

class SoundPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<sound_test::FakeBackend>();
        backend = b.get();
        backend->lengths["p1"] = backend->lengths["p2"] = 1.0f;
        engine::AudioBackend::Set(std::move(b));
    }
    void TearDown() override {
        manager.reset();
        engine::AudioBackend::Set(nullptr);
    }
    sound_test::FakeBackend* backend = nullptr;
    // SetUp leaves this null so that a test can first try a player with no manager.
    std::unique_ptr<Quarn::Vimmo::SoundManager> manager;
};

TEST_F(SoundPlayerTest, PlaysOneRandomClipRestartingTheSameOne) {
    Quarn::Vimmo::SoundPlayer player;
    player.clipNames = {"p1"};
    player.volumeMin = player.volumeMax = -6;
    player.pitchMin = player.pitchMax = 1.25f;
    player.Play();  // no manager yet: nothing, no crash
    EXPECT_TRUE(backend->requested.empty());

    // The player is never handed this manager; it finds the running one by itself once ManualStart
    // has been called.
    manager = std::make_unique<Quarn::Vimmo::SoundManager>();
    manager->ManualStart();
    player.Play();
    player.Play();
    EXPECT_TRUE(manager->SeChannel(0).Playing());
    EXPECT_FALSE(manager->SeChannel(1).Busy());  // the second play restarted channel 0
    EXPECT_NEAR(manager->SeChannel(0).FadedVolume(), -6, 1e-6);
    EXPECT_EQ(manager->SeChannel(0).Source().Pitch(), 1.25f);
    EXPECT_FALSE(manager->SeChannel(0).Looping());

    auto& source = static_cast<sound_test::FakeSource&>(manager->SeChannel(0).Source());
    int plays = source.playCount;
    player.manual = true;
    // OnEnable plays by itself unless manual is set, so the play count stays put here and rises by
    // one below.
    player.OnEnable();
    EXPECT_EQ(source.playCount, plays);
    player.manual = false;
    player.OnEnable();
    EXPECT_EQ(source.playCount, plays + 1);
    // With no clips to choose from, enabling must not start or restart anything.
    player.clipNames.clear();
    player.OnEnable();
    EXPECT_EQ(source.playCount, plays + 1);
}

}  // namespace

namespace {

// The default table through the headless backend: clips that are not on disk log once and stay
// silent, and the game goes on.
TEST(SoundTableHeadless, DefaultTableClipPlaysOrLogsOnceWhenMissing) {
    // No fixture is used here, so the test installs the backend and has to remove it itself.
    engine::AudioBackend::Set(std::make_unique<engine::NullAudioBackend>());
    auto table = DefaultTable();
    ASSERT_NE(table, nullptr);
    Quarn::Vimmo::SoundManager manager;
    manager.ManualStart();
    manager.SetMasterVolume(table->MasterVolume());
    engine::LogCapture log;
    const game::SoundSettings* s = table->GetSound(SE::LevelCleared);
    // The name is read once and kept, because each ClipName call may draw a different clip.
    const std::string clip = s->ClipName();
    bool onDisk = !engine::Resources::ResolveFile(clip, {".wav", ".ogg"}).empty();
    for (int frame = 0; frame < 3; ++frame) {
        // stopSame is true, so the three frames keep reusing channel 0 instead of spreading over
        // the others.
        manager.PlaySe(clip, s->Volume(), false, true, s->Pitch());
        manager.ManualUpdate(0.016f);
    }
    if (!onDisk) {
        EXPECT_EQ(log.Count(engine::LogLevel::Exception), 1);
        EXPECT_TRUE(log.Contains("can't load asset name=" + clip));
        EXPECT_FALSE(manager.SeChannel(0).Busy());
    } else {
        // The committed clip (scripts/make-sounds) plays headless through the null backend once
        // its load, read off the main thread, has been handed back to it.
        for (int i = 0; i < 5000 && !manager.SeChannel(0).Playing(); ++i) {  // a hang guard, not a timing
            // Drain hands over the finished load and the update after it can start the source.
            // Sleeping one millisecond per round gives the loader at least about five seconds.
            engine::MainThreadQueue::Drain();
            manager.ManualUpdate(0.016f);
            if (!manager.SeChannel(0).Playing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0);
        EXPECT_TRUE(manager.SeChannel(0).Playing());
        EXPECT_EQ(manager.SeChannel(0).ClipName(), clip);
    }
    // The manager is a local and would be destroyed only after the backend is removed, so it is
    // disposed by hand first.
    manager.Dispose();
    engine::AudioBackend::Set(nullptr);
}

}  // namespace
