/*
 * These tests drive a string key-value store against real files in a temporary folder. SetString
 * and DeleteKey change memory alone, Flush writes the main file and moves the previous one to a
 * .bak beside it, and the constructor or Load reads them back. What reached the disk is mostly
 * checked through a second PreferenceStore on the same path. The main file sits in a sub folder
 * that does not exist at first, so a test that plants files before the first Flush must create it.
 * Later tests add a second store or a forked process to show that one store at a time may write.
 */
#include "engine/platform/PreferenceStore.h"

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/JsonText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
using zorbatek_test::TempFolder;

namespace {

class PreferenceStoreTest : public testing::Test {
protected:
    // Must stay declared before file, whose initialiser calls Join on it. GoogleTest builds a new
    // fixture for each test, so none sees files of another.
    TempFolder folder;
    std::string file = folder.Join("sub/prefs.json");
};

TEST_F(PreferenceStoreTest, ValuesSurviveFlushAndReload) {
    // Mixes characters JSON has to escape with multi-byte text and a piece of JSON, which must
    // come back as plain text and not as structure.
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
    // The first store has been destroyed by now. While it lived it would have kept the folder, and
    // the Flush further down would return false.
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
    // The temporary store knows only what is on disk, and nothing has been flushed yet.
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
    // The backup runs one flush behind: the first Flush had no older file to move, the second
    // moved "first" to the backup and wrote "second".
    EXPECT_EQ(PreferenceStore(store.BackupPath()).GetString("k"), "first");
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "second");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) names.push_back(e.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    // Comparing the whole list makes any extra file in the folder fail the test.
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
    // The cases fail in different ways: no JSON at all, an empty file, valid JSON whose top level
    // is not an object, 200 nested arrays, and a string in which 0xC3 opens a two-byte UTF-8
    // sequence that 0x28 cannot continue.
    for (const std::string& text : broken) {
        SCOPED_TRACE(testing::PrintToString(text));
        TempFolder::Write(file, text);
        // The capture has to exist before the store, because the constructor does the loading and
        // logs the fallback.
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_EQ(store.GetString("k"), "good");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "read the backup"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, store.BackupPath()));

        // The next flush must not turn the broken file into the backup, nor delete it.
        store.SetString("k", "newer");
        ASSERT_TRUE(store.Flush());
        // An ordinary flush would have moved the main file here. The broken text was set aside
        // instead, so the last good value is still in the backup.
        EXPECT_EQ(PreferenceStore(store.BackupPath()).GetString("k"), "good");
        EXPECT_EQ(PreferenceStore(file).GetString("k"), "newer");
        bool keptAside = false;
        for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
            // rfind with position 0 is a prefix test, as the name goes on after "unreadable".
            // Files set aside in earlier rounds may still be here, so the content decides which
            // one belongs to this round.
            if (e.path().filename().string().rfind("prefs.json.unreadable", 0) == 0 &&
                TempFolder::Read(e.path()) == text) {
                keptAside = true;
            }
        }
        EXPECT_TRUE(keptAside);
        // Restore the state the next case starts from.
        store.SetString("k", "good");
        // At this point the main file holds "newer". The first flush moves that to the backup and
        // writes "good", the second moves "good" to the backup, so both files hold "good" again.
        store.Flush();
        store.Flush();
    }
}

TEST_F(PreferenceStoreTest, MissingMainFileReadsBackup) {
    // A crash between moving the old file to the backup and moving the new one in.
    PreferenceStore store(file);
    store.SetString("k", "v");
    store.Flush();
    // There was only one flush, so no backup exists yet. The rename leaves the backup as the only
    // copy.
    std::filesystem::rename(file, store.BackupPath());
    LogCapture log;
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "v");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is missing; read the backup"));
}

TEST_F(PreferenceStoreTest, NothingReadableStartsEmptyWithAnError) {
    std::filesystem::create_directories(folder.Join("sub"));
    TempFolder::Write(file, "nope");
    // The backup is cut off after the colon, so neither file can be parsed.
    TempFolder::Write(file + ".bak", "{\"k\":");
    LogCapture log;
    PreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("k"));
    // Load returns false when neither file can be read, and the store stays usable but empty.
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
        // The first flush creates the main file. This one moves it to the backup path, so the
        // broken text there has to be out of the way by now.
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(PreferenceStore(store.BackupPath()).GetString("k"), "fresh");
    }
    int keptAside = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
        // The kept file is named after the backup, not the main file, and must still hold the
        // exact broken text. A count of one also shows that the two flushes did not set it aside
        // twice.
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
    // One warning for each of n, o and z; null counts as a non-string too. The exact count also
    // shows that the string entry caused none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST_F(PreferenceStoreTest, InvalidUtf8IsRefusedAtSet) {
    PreferenceStore store(file);
    LogCapture log;
    // The bytes 0xFF and 0xFE never occur in UTF-8, and 0xC0 0xAF is an overlong form, which UTF-8
    // forbids. The first call tests the value, the second the key.
    EXPECT_FALSE(store.SetString("k", "\xFF\xFE"));
    EXPECT_FALSE(store.SetString("\xC0\xAF", "v"));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // A refused entry leaves nothing behind that could make a later flush fail.
    EXPECT_TRUE(store.Flush());
}

TEST_F(PreferenceStoreTest, FailedFlushLeavesThePreviousFileIntact) {
    PreferenceStore store(file);
    store.SetString("k", "old");
    ASSERT_TRUE(store.Flush());
    // Block the place the current file moves to.
    std::filesystem::create_directories(file + ".bak/blocker");
    store.SetString("k", "new");
    LogCapture log;
    // The backup path is now a folder with something in it, so the current file cannot be renamed
    // onto it. Flush has to report that and leave the main file where it was.
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PreferenceStore"));
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "old");
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
        // Staging files carry ".tmp-" in their names, and a failed flush must remove its own.
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

}  // namespace

namespace {

// Parses the raw file instead of opening a PreferenceStore, which would fall back to the backup
// and so hide a torn main file.
bool ParsesAsStore(const std::string& path) {
    engine::JsonText::Json j;
    std::string error;
    return engine::JsonText::Parse(TempFolder::Read(path), j, error) && j.is_object();
}

// A second running game on the same folder reads but never writes; the first keeps saving.
TEST_F(PreferenceStoreTest, SecondStoreOnTheFolderSaysSoAndDoesNotWrite) {
    PreferenceStore first(file);
    first.SetString("k", "first");
    ASSERT_TRUE(first.Flush());
    EXPECT_TRUE(first.HoldsFolderLock());

    // Both stores live in one process here, so the lock must also keep apart two stores of the
    // same process.
    PreferenceStore second(file);
    EXPECT_EQ(second.GetString("k"), "first");
    second.SetString("k", "second");
    LogCapture log;
    EXPECT_FALSE(second.Flush());
    EXPECT_FALSE(second.Flush());
    EXPECT_FALSE(second.HoldsFolderLock());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // said once
    EXPECT_TRUE(log.Contains(LogLevel::Error, "another running game holds the data folder"));

    first.SetString("k", "first again");
    EXPECT_TRUE(first.Flush());
    // The file holds the first store's latest value, so nothing of the second store's "second" got
    // through.
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "first again");
    for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

// Two processes saving at once used to share one staging file and leave torn stores behind.
TEST_F(PreferenceStoreTest, TwoProcessesSavingAtOnceNeverTearTheFile) {
    PreferenceStore parent(file);
    parent.SetString("who", "parent");
    // Flushing before the fork makes sure that the parent holds the folder and a complete file
    // exists before the child starts.
    ASSERT_TRUE(parent.Flush());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code alone and leaves by _exit. That skips the fixture's
    // destructor, which would delete the folder while the parent still uses it.
    if (child == 0) {
        int written = 0;
        {
            // The inner scope destroys this store before _exit, which runs no destructors of its
            // own.
            PreferenceStore other(file);
            other.SetSyncToDisk(false);
            for (int i = 0; i < 300; ++i) {
                // The padding grows from 0 to 49 * 40 = 1960 characters and starts again, so long
                // and short files keep replacing each other and a partial overwrite would show.
                other.SetString("who", "child " + std::string(static_cast<std::size_t>(i % 50) * 40, 'c'));
                written += other.Flush() ? 1 : 0;
            }
        }
        ::_exit(written == 0 ? 0 : 1);
    }
    parent.SetSyncToDisk(false);
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        parent.SetString("who", "parent " + std::string(static_cast<std::size_t>(i % 50) * 40, 'p'));
        EXPECT_TRUE(parent.Flush());
        if (!ParsesAsStore(file)) ++torn;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit; a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process wrote to the store";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(PreferenceStore(file).GetString("who").rfind("parent", 0), 0u);
}

// A store file that is a FIFO, a link to an endless device or huge must not hang or exhaust the
// start-up: it reads as unreadable, the backup serves, and the next flush keeps the odd entry aside.
TEST_F(PreferenceStoreTest, HostileMainFileFallsBackAndIsKeptAside) {
    std::filesystem::create_directories(folder.Join("sub"));
    // Opening a FIFO for reading normally blocks until a writer appears.
    const auto makeFifo = [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
    const auto makeZeroLink = [&] { std::filesystem::create_symlink("/dev/zero", file); };
    // The value alone is MaxFileBytes long and the JSON around it adds 8 bytes. The text is valid
    // JSON, so only its size can make it unreadable.
    const auto makeHuge = [&] { TempFolder::Write(file, "{\"k\":\"" + std::string(PreferenceStore::MaxFileBytes, 'x') + "\"}"); };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"fifo", makeFifo}, {"link to /dev/zero", makeZeroLink}, {"huge", makeHuge}};
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Entries kept aside in an earlier round would spoil the count of exactly one below.
        for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub"))) std::filesystem::remove(e.path());
        {
            PreferenceStore good(file);
            good.SetString("k", "good");
            ASSERT_TRUE(good.Flush());
        }
        // Gives the round a good backup and frees the main path, since mkfifo and create_symlink
        // fail on a path that exists.
        std::filesystem::rename(file, file + ".bak");
        make();
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_EQ(store.GetString("k"), "good");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "read the backup"));
        ASSERT_TRUE(store.Flush());
        // symlink_status does not follow links, so a link left in place would be noticed instead
        // of its target being judged.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        EXPECT_EQ(PreferenceStore(file).GetString("k"), "good");
        int keptAside = 0;
        // Matches by name only: reading the content would block on the FIFO and never end on
        // /dev/zero.
        for (const auto& e : std::filesystem::directory_iterator(folder.Join("sub")))
            keptAside += e.path().filename().string().rfind("prefs.json.unreadable", 0) == 0 ? 1 : 0;
        EXPECT_EQ(keptAside, 1);
    }
}

TEST_F(PreferenceStoreTest, StartUpRemovesStaleStagingFilesOfCrashedWriters) {
    std::filesystem::create_directories(folder.Join("sub"));
    const pid_t child = ::fork();
    // The child exits at once and is then reaped, which yields a process id that no longer belongs
    // to a running process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The staging name carries its writer's process id after ".tmp-", here that of the ended
    // child.
    const std::string stale = fmt::format("{}.tmp-{}-4", file, static_cast<long>(child));
    TempFolder::Write(stale, "{\"k\":\"par");
    PreferenceStore store(file);
    // No Flush was called, so building the store is enough to clear the leftover.
    EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
