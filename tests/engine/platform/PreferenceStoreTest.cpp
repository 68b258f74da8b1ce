#include "engine/platform/PreferenceStore.h"

#include "TempFolder.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using zorbatek_test::TempFolder;

namespace {

class PreferenceStoreTest : public testing::Test {
protected:
    TempFolder folder;
    std::string file = folder.Join("sub/prefs.json");
};

TEST_F(PreferenceStoreTest, ValuesSurviveFlushAndReload) {
    const std::string tricky = "quote \" backslash \\ newline \n tab \t 日本語 {\"json\":[1]}";
    {
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetString("a", "fallback"), "fallback");
        ASSERT_TRUE(store.SetString("a", tricky));
        ASSERT_TRUE(store.SetString("b", "2"));
        ASSERT_TRUE(store.SetString("gone", "x"));
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Flush());  // creates the missing sub folder
    }
    PreferenceStore reread(file);
    EXPECT_EQ(reread.GetString("a"), tricky);
    EXPECT_EQ(reread.GetString("b"), "2");
    EXPECT_FALSE(reread.HasKey("gone"));
    reread.DeleteAll();
    EXPECT_FALSE(reread.HasKey("a"));
    ASSERT_TRUE(reread.Flush());
    EXPECT_FALSE(PreferenceStore(file).HasKey("a"));
}

TEST_F(PreferenceStoreTest, UnflushedChangesAreNotOnDisk) {
    PreferenceStore store(file);
    store.SetString("a", "1");
    EXPECT_FALSE(PreferenceStore(file).HasKey("a"));
    store.Flush();
    store.SetString("a", "2");
    store.Load();  // drops the unflushed change
    EXPECT_EQ(store.GetString("a"), "1");
}

TEST_F(PreferenceStoreTest, FlushKeepsThePreviousFileAsBackupAndLeavesNoTemporaries) {
    PreferenceStore store(file);
    store.SetString("k", "first");
    ASSERT_TRUE(store.Flush());
    store.SetString("k", "second");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(PreferenceStore(store.BackupPath()).GetString("k"), "first");
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "second");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
}

TEST_F(PreferenceStoreTest, UnreadableMainFileFallsBackToBackupAndIsSetAsideOnFlush) {
    {
        PreferenceStore store(file);
        store.SetString("k", "good");
        store.Flush();
        store.Flush();  // now the backup holds "good" as well
    }
    // Text a user (or a failing disk) could leave behind.
    const std::vector<std::string> broken = {
        "garbage{", "", "[1,2]", std::string(200, '[') + std::string(200, ']'), "{\"k\":\"\xC3\x28\"}",
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(testing::PrintToString(text));
        TempFolder::Write(file, text);
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_EQ(store.GetString("k"), "good");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "read the backup"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, store.BackupPath()));

        // The next flush must not turn the broken file into the backup, nor delete it.
        store.SetString("k", "newer");
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(PreferenceStore(store.BackupPath()).GetString("k"), "good");
        EXPECT_EQ(PreferenceStore(file).GetString("k"), "newer");
        bool keptAside = false;
        for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
            if (e.path().filename().string().rfind("prefs.json.unreadable", 0) == 0 &&
                TempFolder::Read(e.path()) == text) {
                keptAside = true;
            }
        }
        EXPECT_TRUE(keptAside);
        // Restore the state the next case starts from.
        store.SetString("k", "good");
        store.Flush();
        store.Flush();
    }
}

TEST_F(PreferenceStoreTest, MissingMainFileReadsBackup) {
    // A crash between moving the old file to the backup and moving the new one in.
    PreferenceStore store(file);
    store.SetString("k", "v");
    store.Flush();
    std::filesystem::rename(file, store.BackupPath());
    LogCapture log;
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "v");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is missing; read the backup"));
}

TEST_F(PreferenceStoreTest, NothingReadableStartsEmptyWithAnError) {
    std::filesystem::create_directories(folder.Join("sub"));
    TempFolder::Write(file, "nope");
    TempFolder::Write(file + ".bak", "{\"k\":");
    LogCapture log;
    PreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "starting empty"));
}

// With the main file gone, an unreadable backup is the only copy left: it must be kept aside,
// not replaced when the next flush moves the new main file to the backup.
TEST_F(PreferenceStoreTest, UnreadableBackupIsSetAsideBeforeItIsReplaced) {
    std::filesystem::create_directories(folder.Join("sub"));
    const std::string broken = "{\"k\":\"progr";
    TempFolder::Write(file + ".bak", broken);
    {
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("k"));
        store.SetString("k", "fresh");
        ASSERT_TRUE(store.Flush());
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(PreferenceStore(store.BackupPath()).GetString("k"), "fresh");
    }
    int keptAside = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
        if (e.path().filename().string().rfind("prefs.json.bak.unreadable", 0) == 0 && TempFolder::Read(e.path()) == broken)
            ++keptAside;
    }
    EXPECT_EQ(keptAside, 1);
}

TEST_F(PreferenceStoreTest, NonStringEntriesAreDroppedOthersKept) {
    std::filesystem::create_directories(folder.Join("sub"));
    TempFolder::Write(file, R"({"n":5,"o":{"x":1},"s":"kept","z":null})");
    LogCapture log;
    PreferenceStore store(file);
    EXPECT_EQ(store.GetString("s"), "kept");
    EXPECT_FALSE(store.HasKey("n"));
    EXPECT_FALSE(store.HasKey("o"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST_F(PreferenceStoreTest, InvalidUtf8IsRefusedAtSet) {
    PreferenceStore store(file);
    LogCapture log;
    EXPECT_FALSE(store.SetString("k", "\xFF\xFE"));
    EXPECT_FALSE(store.SetString("\xC0\xAF", "v"));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(store.Flush());
}

TEST_F(PreferenceStoreTest, FailedFlushLeavesThePreviousFileIntact) {
    PreferenceStore store(file);
    store.SetString("k", "old");
    ASSERT_TRUE(store.Flush());
    // Block the place where the new content is staged.
    std::filesystem::create_directories(file + ".new/blocker");
    store.SetString("k", "new");
    LogCapture log;
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PreferenceStore"));
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "old");
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

}  // namespace
