/*
 * Follows the hub's save record to disk and back through first launches, damaged text, resets,
 * failed writes and two games on one folder. A run of the game is a new preference store and a new
 * hub over the same prefs.json: Store plants the text an earlier run left, Start loads it, and
 * StoredText reads the file through a store of its own, so checks see the disk and not memory. The
 * player's progress travels as JSON text inside the record's userData string. Text that cannot be
 * read in full is copied to a file of its own before anything overwrites it.
 */
#include "services/framework/SystemService.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using Quarn::Vimmo::AbTestEntry;
using Quarn::Vimmo::SystemService;
using zorbatek_test::TempFolder;

namespace {

// A progress record with a free text, enough to show how the inner text is carried.
struct Progress {
    int level = 0;
    std::string note;
};
// The ordered JSON type keeps the keys as listed, so the saved text begins with level; the tests
// search for exactly that beginning.
void to_json(engine::JsonText::OrderedJson& j, const Progress& p) { j = {{"level", p.level}, {"note", p.note}}; }
// Both at and get throw, on a missing key or a wrong type. That is how a bad progress text reaches
// the failure path of LoadUserData.
void from_json(const engine::JsonText::Json& j, Progress& p) {
    p.level = j.at("level").get<int>();
    p.note = j.at("note").get<std::string>();
}

// A record read through the lenient field readers, as the game's progress record is.
struct Lenient {
    int level = 0;
};
// Unlike Progress, this reader does not throw on a wrong type: level keeps the value it had, and
// the hub has to learn of the problem in another way.
void from_json(const engine::JsonText::Json& j, Lenient& p) { engine::JsonText::ReadInt32(j, "level", p.level, "Lenient"); }

struct Event {
    std::string name, param;
    std::int64_t value;
};

// Sets the data folder but starts no hub, so that a test can plant a stored text before it calls
// Start.
class SaveDataTest : public testing::Test {
protected:
    void SetUp() override { engine::DataFolder::SetPath(folder.Path()); }
    void TearDown() override { engine::DataFolder::SetPath(""); }

    std::string PrefsPath() const { return folder.Join("prefs.json"); }
    std::string StoredText() const { return PreferenceStore(PrefsPath()).GetString(SystemService::SaveDataKey); }
    // The stored text as a previous run left it; the running game, if any, quits first.
    void Store(const std::string& text) {
        // The hub goes first because it was built on the store. Both must be gone before the text
        // is written, since a store opened while another holds the folder does not write.
        service.reset();
        store.reset();
        PreferenceStore s(PrefsPath());
        s.SetString(SystemService::SaveDataKey, text);
        ASSERT_TRUE(s.Flush());
    }
    // A run of the game: a fresh store and hub read from disk, as at start-up.
    SystemService& Start(std::optional<SystemService::AbTestEntryList> entries = SystemService::AbTestEntryList{
                             AbTestEntry(0, "LevelTable", {"53ma2", "55ma"})}) {
        // Events of the previous run are dropped, so a test counts those of this run alone.
        events.clear();
        store.emplace(PrefsPath());
        service.emplace(*store);
        service->SetInstallFolders(folder.Join("gone/app"), folder.Join("gone/app/assets"));
        // The sink has to be in place before the load, because the first-open event is sent from
        // within it.
        service->SetCustomEventSink([this](const std::string& n, const std::string& p, std::int64_t v) {
            events.push_back({n, p, v});
        });
        service->LoadSaveDataAtStart(std::move(entries));
        return *service;
    }

    TempFolder folder;
    std::optional<PreferenceStore> store;
    std::optional<SystemService> service;
    std::vector<Event> events;
};

// Pins the exact text, so a renamed, moved or dropped key fails here. Optionals that are not set
// are written as null and not left out.
TEST(SaveDataRecordTest, DefaultRecordTextIsCompactWithKeysInOrder) {
    EXPECT_EQ(SystemService::SaveData().ToJson(),
              R"({"totalPlayTime":0,"vibrationEnabled":true,"soundEnabled":true,"testGroupAssigned":false,)"
              R"("reviewRequested":false,"testGroupValues":[],"urpDpi":0,"msaa":1,"shadowCascadeEnabled":false,)"
              R"("firstOpenTime":null,"userData":null,"prevFps":0,"prevUrpDpi":0,"prevMsaa":0,)"
              R"("prevShadowCascadeEnabled":false,"dFpsPerReso":0})");
    // The two arguments set urpDpi and the shadow cascades; msaa keeps its default of 1.
    const SystemService::SaveData second(300, true);
    EXPECT_EQ(second.urpDpi, 300);
    EXPECT_EQ(second.msaa, 1);
    EXPECT_TRUE(second.shadowCascadeEnabled);
}

// Every field is given a value other than its default, so one that the reader skipped would fall
// back and make the second text differ.
TEST(SaveDataRecordTest, EveryFieldRoundTrips) {
    SystemService::SaveData d;
    d.totalPlayTime = 1234.5678901234;
    d.vibrationEnabled = false;
    d.soundEnabled = false;
    d.testGroupAssigned = true;
    d.reviewRequested = true;
    d.testGroupValues = {"A_on", "", "日本_x"};
    d.urpDpi = 0.1f;
    d.msaa = 4;
    d.shadowCascadeEnabled = true;
    d.firstOpenTime = "2024-01-02T03:04:05Z";
    d.userData = "";
    d.prevFps = 59.94f;
    d.prevUrpDpi = 275.5f;
    d.prevMsaa = 2;
    d.prevShadowCascadeEnabled = true;
    d.dFpsPerReso = -0.003f;
    SystemService::SaveData back;
    std::string error;
    ASSERT_TRUE(SystemService::SaveData::FromJson(d.ToJson(), back, error)) << error;
    EXPECT_EQ(back.ToJson(), d.ToJson());
    // Exact equality is intended: a float must come back from its decimal text as the same float.
    EXPECT_EQ(back.urpDpi, 0.1f);
    EXPECT_EQ(back.totalPlayTime, d.totalPlayTime);
    // An empty progress text and a missing one are different states, so "" must not come back as
    // null.
    EXPECT_EQ(back.userData, std::optional<std::string>(""));
}

// A bad field costs that field and not the record. For example, 1e39 is a valid double but lies
// above the largest float, about 3.4e38, so urpDpi stays 0.
TEST(SaveDataRecordTest, HostileFieldsKeepTheirDefaultsAndWarn) {
    LogCapture log;
    SystemService::SaveData d;
    std::string error;
    ASSERT_TRUE(SystemService::SaveData::FromJson(
        R"({"msaa":"4","urpDpi":1e39,"vibrationEnabled":0,"prevMsaa":99999999999999999999,)"
        R"("totalPlayTime":12,"testGroupValues":"x","userData":5,"unknown":{"deep":[1]},"firstOpenTime":"t"})",
        d, error));
    EXPECT_EQ(d.msaa, 1);
    EXPECT_EQ(d.urpDpi, 0);
    EXPECT_TRUE(d.vibrationEnabled);
    EXPECT_EQ(d.prevMsaa, 0);
    EXPECT_TRUE(d.testGroupValues.empty());
    EXPECT_FALSE(d.userData);
    EXPECT_EQ(d.totalPlayTime, 12);  // good fields still read
    EXPECT_EQ(d.firstOpenTime, std::optional<std::string>("t"));
    // One warning each for msaa, urpDpi, vibrationEnabled, prevMsaa, testGroupValues and userData.
    // The unknown key is passed over without one.
    EXPECT_EQ(log.Count(LogLevel::Warning), 6);

    // Texts that are no record at all.
    for (const char* text : {"not json", "[1]", "null", "\"str\"", "{\"a\":\"\xC3\x28\"}", "{\"a\":1e400}"}) {
        // Covers broken syntax, roots that are not objects, a lead byte C3 without its
        // continuation byte, and a number too large even for a double. Here the whole text is
        // refused, not one field.
        EXPECT_FALSE(SystemService::SaveData::FromJson(text, d, error)) << text;
    }
    // The brackets balance, so this is well-formed JSON, but it is nested a hundred deep and has
    // an array at its root.
    EXPECT_FALSE(SystemService::SaveData::FromJson(std::string(100, '[') + std::string(100, ']'), d, error));
}

// The byte FF cannot occur in UTF-8. It is written as EF BF BD, the replacement character U+FFFD,
// with a warning that names the field, so one bad byte does not stop the record from being saved.
TEST(SaveDataRecordTest, InvalidUtf8IsWrittenReplacedNotThrown) {
    SystemService::SaveData d;
    d.testGroupValues = {"A_\xFF"};
    LogCapture log;
    const std::string text = d.ToJson();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "testGroupValues"));
    SystemService::SaveData back;
    std::string error;
    ASSERT_TRUE(SystemService::SaveData::FromJson(text, back, error)) << error;
    EXPECT_EQ(back.testGroupValues, (std::vector<std::string>{"A_\xEF\xBF\xBD"}));
}

TEST_F(SaveDataTest, FirstLaunchMakesAFreshRecordSendsFirstOpenAndSaves) {
    LogCapture log;
    SystemService& s = Start();
    const SystemService::SaveData& d = s.CurrentSaveData();
    EXPECT_TRUE(d.vibrationEnabled);
    EXPECT_TRUE(d.soundEnabled);
    EXPECT_EQ(d.msaa, 1);
    // A bare record has 0 here; the load fills in 250.
    EXPECT_EQ(d.urpDpi, 250);
    EXPECT_TRUE(d.firstOpenTime && !d.firstOpenTime->empty());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "vx_first_open");
    EXPECT_EQ(events[0].param, "install_time");
    // None of the install folders exists: the largest value stands.
    EXPECT_EQ(events[0].value, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(d.testGroupAssigned);
    ASSERT_EQ(d.testGroupValues.size(), 1u);
    // The load has already saved the record: disk and memory hold the same text without any call
    // to Save.
    EXPECT_EQ(StoredText(), d.ToJson());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SaveData: "));
    EXPECT_FALSE(s.HasUserData());

    // The next run reads it back: no second first-open, the groups stay.
    const std::string groups = d.testGroupValues[0];
    // This call replaces the hub that s and d refer to. The group was copied out beforehand, and
    // the checks below go through service instead.
    Start();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(service->CurrentSaveData().testGroupValues[0], groups);
}

// An empty object is still a record, so this is no first launch: no event is sent and
// firstOpenTime stays unset. The missing testGroupAssigned reads as false, which is why groups are
// drawn and saved.
TEST_F(SaveDataTest, EmptyObjectGivesDefaultsWithoutFirstOpenAndDrawsGroups) {
    Store("{}");
    SystemService& s = Start();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(s.CurrentSaveData().urpDpi, 250);
    EXPECT_EQ(s.CurrentSaveData().msaa, 1);
    EXPECT_TRUE(s.CurrentSaveData().vibrationEnabled);
    EXPECT_FALSE(s.CurrentSaveData().firstOpenTime);
    EXPECT_TRUE(s.CurrentSaveData().testGroupAssigned);
    EXPECT_EQ(StoredText(), s.CurrentSaveData().ToJson());
}

// Three ways to be unreadable: text that is no JSON and breaks off, valid JSON with an array at
// its root, and 500 opening braces that never close.
TEST_F(SaveDataTest, UnreadableStoredTextIsKeptAsideBeforeTheFreshRecordIsSaved) {
    for (const std::string& text : {std::string("not json {\"userData\":\"lv 40\""), std::string("[1,2]"),
                                   std::string(500, '{')}) {
        SCOPED_TRACE(text.substr(0, 40));
        Store(text);
        // Copies left by the previous round are removed, so the single file found below must come
        // from this text.
        for (const std::string& n : folder.Names("SaveData.unreadable")) std::filesystem::remove(folder.Join(n));
        LogCapture log;
        SystemService& s = Start();
        EXPECT_TRUE(log.Contains(LogLevel::Exception, "SaveData: the stored text cannot be read"));
        ASSERT_EQ(events.size(), 1u);  // treated as a first launch
        EXPECT_EQ(StoredText(), s.CurrentSaveData().ToJson());  // the fresh record is saved...
        const std::vector<std::string> kept = folder.Names("SaveData.unreadable");
        ASSERT_EQ(kept.size(), 1u);  // ...and the old text survives beside it
        EXPECT_EQ(TempFolder::Read(folder.Join(kept[0])), text);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, folder.Join(kept[0])));
    }
}

TEST_F(SaveDataTest, ProgressWithQuotesAndBackslashesSurvivesSaveAndLoad) {
    Start();
    // Quotes and backslashes are escaped in the progress text and again when that text becomes a
    // string of the record. A quote in the note is \" in the first and \\\" on disk, and loading
    // has to undo both steps.
    const Progress saved{42, R"(say "hi" \ C:\dir\ \" \\" {"k":"v"} 日本語)"};
    ASSERT_TRUE(service->SaveUserData(saved));
    EXPECT_TRUE(service->HasUserData());
    // The inner text is a string value of the outer one, escaped once more.
    EXPECT_NE(StoredText().find(R"("userData":"{\"level\":42)"), std::string::npos) << StoredText();

    Start();
    const Progress loaded = service->LoadUserData<Progress>();
    EXPECT_EQ(loaded.level, 42);
    EXPECT_EQ(loaded.note, saved.note);
}

TEST_F(SaveDataTest, MissingOrUnreadableProgressGivesADefaultRecord) {
    Start();
    EXPECT_EQ(service->LoadUserData<Progress>().level, 0);  // none saved
    // An empty text counts as no progress, the same as null.
    service->CurrentSaveData().userData = "";
    EXPECT_FALSE(service->HasUserData());
    EXPECT_EQ(service->LoadUserData<Progress>().level, 0);

    // Valid JSON, but not an object that a Progress could be read from.
    service->CurrentSaveData().userData = "null";
    EXPECT_EQ(service->LoadUserData<Progress>().level, 0);

    // The first text breaks off and fails in the parser. The second parses, but its level is a
    // string, so from_json throws. Both must end in a default record and a logged exception.
    for (const char* bad : {"{\"level\":", "{\"level\":\"x\",\"note\":\"\"}"}) {
        service->CurrentSaveData().userData = bad;
        LogCapture log;
        EXPECT_EQ(service->LoadUserData<Progress>().level, 0) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Exception, "LoadUserData")) << bad;
        // The progress text is kept, since the next save of a default record would overwrite it.
        bool kept = false;
        // The copy from the first round may still be there in the second, so the files are matched
        // by content and not counted.
        for (const std::string& n : folder.Names("UserData.unreadable")) {
            kept = kept || TempFolder::Read(folder.Join(n)) == bad;
        }
        EXPECT_TRUE(kept) << bad;
    }
}

TEST_F(SaveDataTest, SaveIsRefusedAfterAResetUntilRestart) {
    Start();
    ASSERT_TRUE(service->SaveUserData(Progress{7, "before"}));
    service->CurrentSaveData().totalPlayTime = 99;
    LogCapture log;
    // The reset stores a fresh record at once, with new test groups assigned but no progress, play
    // time or first-open time.
    service->ResetSaveData();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SaveData has been reseted. REBOOT APPLICATION."));
    EXPECT_TRUE(service->OnceSaveDataReseted());
    const std::string fresh = StoredText();
    EXPECT_NE(fresh.find("\"userData\":null"), std::string::npos);
    EXPECT_NE(fresh.find("\"testGroupAssigned\":true"), std::string::npos);
    EXPECT_NE(fresh.find("\"totalPlayTime\":0"), std::string::npos);
    EXPECT_NE(fresh.find("\"firstOpenTime\":null"), std::string::npos);

    // After the reset neither call may change the disk. SaveUserData still answers true, while
    // Save answers false and logs why; the stored text must stay the fresh one.
    EXPECT_TRUE(service->SaveUserData(Progress{8, "after"}));
    EXPECT_FALSE(service->Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SaveData has been reseted. REBOOT APPLICATION. Save() is ignored."));
    EXPECT_EQ(StoredText(), fresh);
}

// Passing nullopt means that no entry list was given, which is not the same as an empty list. The
// reset assigns groups from the entries, so without them it changes nothing, and saving goes on
// working.
TEST_F(SaveDataTest, ResetWithoutAbEntriesIsRefused) {
    Start(std::nullopt);
    service->CurrentSaveData().totalPlayTime = 5;
    LogCapture log;
    service->ResetSaveData();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No AB TestEntries Set. ResetSaveData() is ignored."));
    EXPECT_EQ(service->CurrentSaveData().totalPlayTime, 5);
    EXPECT_FALSE(service->OnceSaveDataReseted());
    EXPECT_TRUE(service->Save());
}

// The key is gone from the file, but the record in memory is untouched.
TEST_F(SaveDataTest, DeleteRemovesTheStoredRecordOnly) {
    Start();
    service->CurrentSaveData().totalPlayTime = 3;
    service->DeleteSaveData();
    EXPECT_FALSE(PreferenceStore(PrefsPath()).HasKey(SystemService::SaveDataKey));
    EXPECT_EQ(service->CurrentSaveData().totalPlayTime, 3);
}

TEST_F(SaveDataTest, StoreFailureIsReportedNotHidden) {
    Start();
    // Block the backup's place so the flush fails.
    std::filesystem::create_directories(PrefsPath() + ".bak/blocker");
    LogCapture log;
    // The backup path is now a directory with something in it, so no file can take its place. Both
    // ways of saving must pass the failure on to the caller.
    EXPECT_FALSE(service->SaveUserData(Progress{1, "x"}));
    EXPECT_FALSE(service->Save());
    EXPECT_GT(log.Count(LogLevel::Error), 0);
}

// Start is not used here because the applier must be set before the load that calls it.
TEST_F(SaveDataTest, AppliedResolutionDifferentFromStoredIsSaved) {
    store.emplace(PrefsPath());
    service.emplace(*store);
    service->SetInstallFolders("", "");
    std::vector<float> asked;
    // The return value is the resolution really applied. The hub asks for 250 and is told 180, so
    // 180 goes into the record and is saved during the load.
    service->SetResolutionApplier([&](float dpi, std::int32_t msaa, bool cascades) {
        asked.push_back(dpi);
        EXPECT_EQ(msaa, 1);
        EXPECT_FALSE(cascades);
        return 180.0f;
    });
    service->LoadSaveDataAtStart(SystemService::AbTestEntryList{});
    EXPECT_EQ(asked, std::vector<float>{250});
    EXPECT_EQ(service->CurrentSaveData().urpDpi, 180);
    EXPECT_NE(StoredText().find("\"urpDpi\":180"), std::string::npos);
}

TEST_F(SaveDataTest, InstallTimestampIsTheEarliestReadableFolderInWholeSeconds) {
    std::filesystem::create_directories(folder.Join("app/assets"));
    SystemService s(store.emplace(PrefsPath()));
    s.SetInstallFolders(folder.Join("app"), folder.Join("app/assets"));
    LogCapture log;
    const std::int64_t stamp = s.GetInstallTimestamp();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GetDirectoryCreateTimestamp : " + folder.Join("app")));
    // Zero means that no creation time could be read. It is not taken as the earliest time;
    // otherwise the first-launch test would report 0 and not the largest value.
    EXPECT_EQ(SystemService::GetDirectoryCreateTimestamp(folder.Join("missing")), 0);
    // The folder exists, so a zero here comes from the file system, and the comparisons below
    // would have nothing to compare.
    if (SystemService::GetDirectoryCreateTimestamp(folder.Join("app")) == 0) {
        GTEST_SKIP() << "this file system keeps no creation times";
    }
    // The stamp counts microseconds but is cut to whole seconds, so it is a multiple of 1000000.
    EXPECT_EQ(stamp % 1000000, 0);
    EXPECT_LE(stamp, static_cast<std::int64_t>(std::time(nullptr)) * 1000000);
    // The earlier of the two folders wins, so the result cannot lie after the creation time of
    // assets.
    EXPECT_LE(stamp, SystemService::GetDirectoryCreateTimestamp(folder.Join("app/assets")));
    EXPECT_TRUE(log.Contains(LogLevel::Info, " -> "));
}

// A value of the wrong JSON type takes its default, and the next save would write that default over
// the only copy: the stored text is kept aside first.
TEST_F(SaveDataTest, ValuesOfTheWrongTypeAreKeptAsideBeforeTheyAreOverwritten) {
    // Groups that are already assigned keep the load from drawing new ones, so the wrong value is
    // the one thing out of order in the texts that use this.
    const std::string assigned = R"("testGroupAssigned":true,"testGroupValues":["LevelTable_55ma"])";
    // An object where userData wants a string, a string where a list belongs, and a string in
    // place of a number.
    for (const std::string& text :
         {R"({"userData":{"levelIndex":40},)" + assigned + "}",
          std::string(R"({"testGroupAssigned":true,"testGroupValues":"LevelTable_55ma","userData":"{}"})"),
          R"({"totalPlayTime":"long",)" + assigned + "}"}) {
        SCOPED_TRACE(text);
        Store(text);
        for (const std::string& n : folder.Names("SaveData.unreadable")) std::filesystem::remove(folder.Join(n));
        LogCapture log;
        SystemService& s = Start();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "some stored values cannot be read"));
        EXPECT_TRUE(events.empty());  // a record was read: not a first launch
        // This save replaces the stored text with the defaults, so from here on the copy is the
        // one place where the old value survives.
        ASSERT_TRUE(s.Save());
        const std::vector<std::string> kept = folder.Names("SaveData.unreadable");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(TempFolder::Read(folder.Join(kept[0])), text);
    }
    // A record read whole keeps nothing aside.
    Store(R"({"testGroupAssigned":true,"testGroupValues":["LevelTable_55ma"],"userData":"{}"})");
    for (const std::string& n : folder.Names("SaveData.unreadable")) std::filesystem::remove(folder.Join(n));
    Start();
    EXPECT_TRUE(folder.Names("SaveData.unreadable").empty());
}

// The lenient reader does not throw, so this ends in a warning and not an exception, but the text
// must be kept aside all the same.
TEST_F(SaveDataTest, ProgressWithValuesThatCannotBeReadIsKeptAside) {
    Start();
    service->CurrentSaveData().userData = R"({"level":"forty"})";
    LogCapture log;
    EXPECT_EQ(service->LoadUserData<Lenient>().level, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "some values of the progress record cannot be read"));
    const std::vector<std::string> kept = folder.Names("UserData.unreadable");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(TempFolder::Read(folder.Join(kept[0])), R"({"level":"forty"})");

    // A good text loads normally and adds no second copy.
    service->CurrentSaveData().userData = R"({"level":41})";
    EXPECT_EQ(service->LoadUserData<Lenient>().level, 41);
    EXPECT_EQ(folder.Names("UserData.unreadable").size(), 1u);
}

// Two games on one data folder: the second is told at start-up and never writes; the first saves on.
TEST_F(SaveDataTest, SecondRunningGameIsToldAtStartUpAndDoesNotSave) {
    Start();
    ASSERT_TRUE(service->SaveUserData(Progress{3, "first"}));
    // The first hub and its store are still alive here, so this store finds the data folder taken.
    PreferenceStore secondStore(PrefsPath());
    SystemService second(secondStore);
    second.SetInstallFolders("", "");
    LogCapture log;
    second.LoadSaveDataAtStart(SystemService::AbTestEntryList{AbTestEntry(0, "LevelTable", {"53ma2", "55ma"})});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "another running game holds the data folder"));
    // Reading still works for the second game; it sees the progress that the first one saved.
    EXPECT_EQ(second.LoadUserData<Progress>().level, 3);
    EXPECT_FALSE(second.SaveUserData(Progress{9, "second"}));
    // The one error is the notice at start-up. The refused save answers false without logging
    // another.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // The first game must still be able to write, and its text must be the one on disk.
    ASSERT_TRUE(service->SaveUserData(Progress{4, "first"}));
    EXPECT_NE(StoredText().find(R"("userData":"{\"level\":4)"), std::string::npos) << StoredText();
}

}  // namespace
