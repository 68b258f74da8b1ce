/*
 * Checks file transfers, the clean-up of temporaries and the data folder against real files in a
 * TempFolder. A FileIO::Error is empty on success and otherwise holds a message, so EXPECT_FALSE
 * on one means that the call worked. Asynchronous calls take two stages: WaitForIdle lets the
 * transfers finish, then MainThreadQueue::Drain runs their call-backs. These write to locals of
 * the test by reference, so the queue has to be drained before the locals go out of scope.
 */
#include "engine/platform/FileIO.h"

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using engine::DataFolder;
using engine::FileIO;
using engine::MainThreadQueue;
using zorbatek_test::TempFolder;

namespace {

// Results come back only through the main-thread queue.
void Settle() {
    // The wait comes first: an earlier drain could find the queue still without the call-backs,
    // and the test would read results that had not arrived.
    FileIO::WaitForIdle();
    MainThreadQueue::Drain();
}

TEST(FileIOTest, AsyncWriteThenReadCallsBackOnDrainOnly) {
    TempFolder folder;
    // The parent folders do not exist yet, so the write has to create them. The zero bytes and the
    // newline below show that the content is treated as binary.
    const std::string path = folder.Join("deep/er/file.bin");
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, '\n', 0};
    bool wrote = false;
    // Starts as an error, so that a missing result cannot pass for a success.
    FileIO::Error writeError = std::string("not called");
    FileIO::WriteAllAsync(path, bytes, [&](FileIO::Error e) {
        wrote = true;
        writeError = e;
    });
    FileIO::WaitForIdle();
    EXPECT_FALSE(wrote);  // the transfer is done, the call-back waits for the frame loop
    MainThreadQueue::Drain();
    ASSERT_TRUE(wrote);
    EXPECT_FALSE(writeError) << *writeError;

    std::optional<std::vector<std::uint8_t>> read;
    FileIO::ReadAllAsync(path, [&](std::vector<std::uint8_t> b, FileIO::Error e) {
        EXPECT_FALSE(e);
        read = std::move(b);
    });
    Settle();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);
}

TEST(FileIOTest, ErrorsReachTheCallBackAndNameThePath) {
    TempFolder folder;
    TempFolder::Write(folder.Join("plain"), "x");
    const std::string missing = folder.Join("missing.txt");
    // Its parent is a regular file, so no folder can be made there and the write must fail.
    const std::string blocked = folder.Join("plain/under-a-file.txt");
    FileIO::Error readError, writeError;
    // Starts with one byte to show that a failed read hands an empty buffer to the call-back.
    std::vector<std::uint8_t> readBytes = {9};
    FileIO::ReadAllAsync(missing, [&](std::vector<std::uint8_t> b, FileIO::Error e) {
        readBytes = std::move(b);
        readError = e;
    });
    FileIO::WriteAllAsync(blocked, {1}, [&](FileIO::Error e) { writeError = e; });
    FileIO::ReadAllAsync(folder.Path(), {});  // a folder, no call-back: must simply not crash
    Settle();
    ASSERT_TRUE(readError);
    EXPECT_NE(readError->find(missing), std::string::npos);
    EXPECT_TRUE(readBytes.empty());
    ASSERT_TRUE(writeError);
    EXPECT_NE(writeError->find("plain"), std::string::npos);
}

TEST(FileIOTest, AtomicWriteReplacesWholeFile) {
    TempFolder folder;
    const std::string path = folder.Join("f.txt");
    ASSERT_FALSE(FileIO::WriteAllAtomic(path, "a much longer first content"));
    // The second content is shorter, so writing over the first in place without truncation would
    // leave a tail of it.
    ASSERT_FALSE(FileIO::WriteAllAtomic(path, "short"));
    EXPECT_EQ(TempFolder::Read(path), "short");
    EXPECT_EQ(folder.Names().size(), 1u);  // no temporary left behind
    EXPECT_TRUE(FileIO::WriteAllAtomic("", "x"));
}

TEST(FileIOTest, FreshTimestampedPathNeverReturnsAnExistingFile) {
    TempFolder folder;
    const std::string first = FileIO::FreshTimestampedPath(folder.Join("x"), ".txt");
    // Takes the first name, so a second call with the same timestamp has to pick another. The
    // function only proposes a path and does not create the file.
    TempFolder::Write(first, "1");
    const std::string second = FileIO::FreshTimestampedPath(folder.Join("x"), ".txt");
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(first.rfind(folder.Join("x-"), 0), 0u);
}

// Restores an environment variable after the test changed it.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the guard, as a string literal
    // does.
    const char* name_;
    // Empty when the variable was not set at all, which tells the destructor to unset it rather
    // than restore a value.
    std::optional<std::string> old_;
};

TEST(DataFolderTest, FollowsXdgThenHomeAndTheSetFolder) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/xdg/data/zorbatek");
    // XDG base directories must be absolute, so a relative value is passed over in favour of HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/tester/.local/share/zorbatek");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/tester/.local/share/zorbatek");

    TempFolder folder;
    // Setting the path touches no disk; the folder appears only with Ensure.
    DataFolder::SetPath(folder.Join("data"));
    EXPECT_EQ(DataFolder::Path(), folder.Join("data"));
    EXPECT_EQ(DataFolder::Join("prefs.json"), folder.Join("data/prefs.json"));
    EXPECT_FALSE(std::filesystem::exists(folder.Join("data")));
    EXPECT_TRUE(DataFolder::Ensure());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Join("data")));
    DataFolder::SetPath("");
    EXPECT_EQ(DataFolder::Path(), "/home/tester/.local/share/zorbatek");

    TempFolder::Write(folder.Join("file"), "x");
    // A regular file stands where the parent folder should be, so Ensure cannot create the path
    // and returns false.
    DataFolder::SetPath(folder.Join("file/data"));
    EXPECT_FALSE(DataFolder::Ensure());
    DataFolder::SetPath("");
}

}  // namespace

namespace {

// A process id that no longer runs: a child that has exited and been reaped.
long DeadProcessId() {
    const pid_t child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the buffers it inherited
    // from the test process.
    if (child == 0) ::_exit(0);
    // Without the wait the child would stay a zombie, and its id would still count as an existing
    // process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// A FIFO nobody writes would block the open for ever, and a link to /dev/zero never ends: both
// must be refused at once, as must a file larger than the cap.
TEST(FileIOTest, ReadAllTakesOnlyRegularFilesWithinTheCap) {
    TempFolder folder;
    const std::string fifo = folder.Join("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder.Join("zero");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string big = folder.Join("big");
    TempFolder::Write(big, std::string(101, 'x'));
    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c : {Case{fifo, "not a regular file"}, Case{zero, "not a regular file"},
                          Case{big, "exceed the limit of 100"}, Case{folder.Path(), "is a folder"}}) {
        std::vector<std::uint8_t> bytes;
        // The cap is inclusive: 101 bytes are refused, while the 100 written further down pass.
        // The message names the path as given, so for the link it is the link's own path and not
        // its target.
        const FileIO::Error e = FileIO::ReadAll(c.path, bytes, 100);
        ASSERT_TRUE(e) << c.path;
        EXPECT_NE(e->find(c.reason), std::string::npos) << *e;
        EXPECT_NE(e->find(c.path), std::string::npos) << *e;
        EXPECT_LE(bytes.size(), 100u);
    }
    TempFolder::Write(big, std::string(100, 'x'));
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(FileIO::ReadAll(big, bytes, 100));
    EXPECT_EQ(bytes.size(), 100u);
}

TEST(FileIOTest, StaleTemporariesOfDeadWritersAreRemovedOnlyThose) {
    TempFolder folder;
    const long dead = DeadProcessId();
    const long self = static_cast<long>(::getpid());
    // A stale name is the target's name, then .tmp-, the writer's process id, a dash and a number.
    // It counts only if both numbers are there and that process is gone.
    const std::vector<std::string> stale = {fmt::format("prefs.json.tmp-{}-0", dead),
                                            fmt::format("slot.dat.tmp-{}-17", dead)};
    const std::vector<std::string> kept = {
        fmt::format("prefs.json.tmp-{}-3", self),  // this process may be staging it right now
        fmt::format("prefs.json.tmp-{}", dead),    // not one of our names
        "notes.tmp-x-1", "prefs.json", "prefs.json.bak", fmt::format("sub/a.tmp-{}-1", dead)};
    // The file in here has a stale name but must stay, since the clean-up looks only at the folder
    // itself and not below it.
    std::filesystem::create_directories(folder.Join("sub"));
    for (const auto& n : stale) TempFolder::Write(folder.Join(n), "partial");
    for (const auto& n : kept) TempFolder::Write(folder.Join(n), "keep");
    // A link with a stale name is left alone: only files we wrote are removed.
    const std::string link = fmt::format("link.tmp-{}-2", dead);
    std::filesystem::create_symlink(folder.Join("prefs.json"), folder.Join(link));

    engine::LogCapture log;
    EXPECT_EQ(FileIO::RemoveStaleTemporaries(folder.Path()), 2);
    for (const auto& n : stale) EXPECT_FALSE(std::filesystem::exists(folder.Join(n))) << n;
    for (const auto& n : kept) EXPECT_TRUE(std::filesystem::exists(folder.Join(n))) << n;
    // is_symlink looks at the link itself, whereas exists would follow it to prefs.json.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Join(link)));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "removed 2 stale temporary file(s)"));
    EXPECT_EQ(FileIO::RemoveStaleTemporaries(folder.Join("missing")), 0);
}

}  // namespace
