#include "engine/platform/FileIO.h"

#include "TempFolder.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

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
    FileIO::WaitForIdle();
    MainThreadQueue::Drain();
}

TEST(FileIOTest, AsyncWriteThenReadCallsBackOnDrainOnly) {
    TempFolder folder;
    const std::string path = folder.Join("deep/er/file.bin");
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, '\n', 0};
    bool wrote = false;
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
    const std::string blocked = folder.Join("plain/under-a-file.txt");
    FileIO::Error readError, writeError;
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
    ASSERT_FALSE(FileIO::WriteAllAtomic(path, "short"));
    EXPECT_EQ(TempFolder::Read(path), "short");
    EXPECT_EQ(folder.Names().size(), 1u);  // no temporary left behind
    EXPECT_TRUE(FileIO::WriteAllAtomic("", "x"));
}

TEST(FileIOTest, FreshTimestampedPathNeverReturnsAnExistingFile) {
    TempFolder folder;
    const std::string first = FileIO::FreshTimestampedPath(folder.Join("x"), ".txt");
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
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolderTest, FollowsXdgThenHomeAndTheSetFolder) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/xdg/data/zorbatek");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/tester/.local/share/zorbatek");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::DefaultPath(), "/home/tester/.local/share/zorbatek");

    TempFolder folder;
    DataFolder::SetPath(folder.Join("data"));
    EXPECT_EQ(DataFolder::Path(), folder.Join("data"));
    EXPECT_EQ(DataFolder::Join("prefs.json"), folder.Join("data/prefs.json"));
    EXPECT_FALSE(std::filesystem::exists(folder.Join("data")));
    EXPECT_TRUE(DataFolder::Ensure());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Join("data")));
    DataFolder::SetPath("");
    EXPECT_EQ(DataFolder::Path(), "/home/tester/.local/share/zorbatek");

    TempFolder::Write(folder.Join("file"), "x");
    DataFolder::SetPath(folder.Join("file/data"));
    EXPECT_FALSE(DataFolder::Ensure());
    DataFolder::SetPath("");
}

}  // namespace
