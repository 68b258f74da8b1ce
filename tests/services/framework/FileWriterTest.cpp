#include "services/framework/FileWriter.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "services/framework/SaveDataPathUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

using engine::LogCapture;
using engine::LogLevel;
using Quarn::Vimmo::FileWriter;
using Quarn::Vimmo::SaveDataPathUtil;
using zorbatek_test::TempFolder;

namespace {

// One frame of the loop: the worker finishes what it has, the main thread runs the call-backs.
void Frame() {
    engine::FileIO::WaitForIdle();
    engine::MainThreadQueue::Drain();
}

TEST(FileWriterTest, WritesToOnePathRunOneAtATimeInOrder) {
    TempFolder folder;
    const std::string path = folder.Join("slot.txt");
    FileWriter writer;
    std::vector<std::string> seen;
    writer.SaveAsync(path, std::string_view("first"), [&](const FileWriter::Error& e) {
        EXPECT_FALSE(e);
        seen.push_back("1:" + TempFolder::Read(path));
    });
    writer.SaveAsync(path, std::string_view("second"), [&](const FileWriter::Error& e) {
        EXPECT_FALSE(e);
        seen.push_back("2:" + TempFolder::Read(path));
    });
    EXPECT_EQ(writer.PendingCount(), 2u);
    engine::FileIO::WaitForIdle();
    // Only the first write ran: the second waits for the first call-back.
    EXPECT_EQ(TempFolder::Read(path), "first");
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(seen, std::vector<std::string>{"1:first"});
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"1:first", "2:second"}));
    EXPECT_EQ(TempFolder::Read(path), "second");
    EXPECT_EQ(writer.PendingCount(), 0u);
}

TEST(FileWriterTest, ErrorsGoToTheCallBackAndTheQueueMovesOn) {
    TempFolder folder;
    TempFolder::Write(folder.Join("file"), "x");
    FileWriter writer;
    FileWriter::Error first;
    bool secondOk = false;
    writer.SaveAsync(folder.Join("file/cannot.txt"), std::string_view("a"), [&](const FileWriter::Error& e) { first = e; });
    // A throwing call-back must not stall the queue either.
    writer.SaveAsync(folder.Join("b.txt"), std::string_view("b"), [](const FileWriter::Error&) {
        throw std::runtime_error("boom");
    });
    writer.SaveAsync(folder.Join("c.txt"), std::vector<std::uint8_t>{'c'}, [&](const FileWriter::Error& e) { secondOk = !e; });
    LogCapture log;
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("file"), std::string::npos);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "boom"));
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(TempFolder::Read(folder.Join("c.txt")), "c");
}

TEST(FileWriterTest, QueuedWritesFinishAfterTheWriterIsGone) {
    TempFolder folder;
    {
        FileWriter writer;
        writer.SaveAsync(folder.Join("a.txt"), std::string_view("a"), nullptr);
        writer.SaveAsync(folder.Join("b.txt"), std::string_view("日本"), nullptr);
    }
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(TempFolder::Read(folder.Join("a.txt")), "a");
    EXPECT_EQ(TempFolder::Read(folder.Join("b.txt")), "日本");  // UTF-8 as is, no byte-order mark
}

TEST(FileWriterTest, LoadBinaryGivesBytesOrAnError) {
    TempFolder folder;
    TempFolder::Write(folder.Join("in.bin"), std::string("a\0b", 3));
    std::vector<std::uint8_t> bytes;
    FileWriter::Error error = std::string("unset");
    FileWriter::LoadBinaryAsync(folder.Join("in.bin"), [&](const std::vector<std::uint8_t>& b, const FileWriter::Error& e) {
        bytes = b;
        error = e;
    });
    Frame();
    EXPECT_FALSE(error);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 0, 'b'}));
    FileWriter::LoadBinaryAsync(folder.Join("none.bin"), [&](const std::vector<std::uint8_t>& b, const FileWriter::Error& e) {
        bytes = b;
        error = e;
    });
    Frame();
    EXPECT_TRUE(error);
    EXPECT_TRUE(bytes.empty());
}

TEST(SaveDataPathUtilTest, PathsStayInsideTheDataFolder) {
    TempFolder folder;
    engine::DataFolder::SetPath(folder.Path());
    EXPECT_EQ(SaveDataPathUtil::GetFolderPath(), folder.Path());
    EXPECT_EQ(SaveDataPathUtil::MakeFullPath("saves/slot1.dat"), folder.Join("saves/slot1.dat"));
    EXPECT_EQ(SaveDataPathUtil::MakeFullPath("a/../b.dat"), folder.Join("b.dat"));
    LogCapture log;
    for (const char* bad : {"../outside", "/etc/passwd", "a/../../x", ".."}) {
        EXPECT_EQ(SaveDataPathUtil::MakeFullPath(bad), "") << bad;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    engine::DataFolder::SetPath("");
}

// The text alone does not tell where a path leads: links inside the folder are followed first, as
// the resource loader does, and names a file system would cut short or a log would split are out.
TEST(SaveDataPathUtilTest, NamesAndLinksThatLeadElsewhereAreRefused) {
    TempFolder folder;
    TempFolder outside;
    engine::DataFolder::SetPath(folder.Path());
    std::filesystem::create_directories(folder.Join("inner"));
    std::filesystem::create_directory_symlink(outside.Path(), folder.Join("out"));
    std::filesystem::create_symlink(outside.Join("victim.dat"), folder.Join("victim.dat"));
    TempFolder::Write(outside.Join("victim.dat"), "keep");
    std::filesystem::create_directory_symlink(outside.Join("not-yet"), folder.Join("later"));
    std::filesystem::create_directory_symlink(folder.Join("inner"), folder.Join("alias"));

    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"out/slot.dat", "resolves outside"},  {"victim.dat", "resolves outside"},
        {"later/slot.dat", "leads nowhere"},   {"", "empty"},
        {std::string("slot\0.dat", 9), "NUL"}, {"slot\n.dat", "control character"},
        {"saves/", "names no file"},           {".", "names no file"},
        {"a/..", "names no file"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(SaveDataPathUtil::MakeFullPath(c.path), "") << c.path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << c.path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.path;
    }
    // A link that stays inside is fine, and so is a file that does not exist yet.
    EXPECT_EQ(SaveDataPathUtil::MakeFullPath("alias/slot.dat"), folder.Join("alias/slot.dat"));
    EXPECT_EQ(SaveDataPathUtil::MakeFullPath("new/deeper/slot.dat"), folder.Join("new/deeper/slot.dat"));
    EXPECT_EQ(TempFolder::Read(outside.Join("victim.dat")), "keep");
    engine::DataFolder::SetPath("");
}

}  // namespace

namespace {

// "Saved, now save the next one" from inside a call-back must queue one write, not start the new
// head twice (the second start wrote the moved-from, empty bytes and popped an empty queue).
TEST(FileWriterTest, SaveFromACallBackWritesTheNextItemOnce) {
    TempFolder folder;
    const std::string first = folder.Join("first.txt");
    const std::string second = folder.Join("second.txt");
    FileWriter writer;
    int secondCalls = 0;
    writer.SaveAsync(first, std::string_view("one"), [&](const FileWriter::Error& e) {
        EXPECT_FALSE(e);
        writer.SaveAsync(second, std::string_view("two"), [&](const FileWriter::Error& e2) {
            EXPECT_FALSE(e2);
            ++secondCalls;
        });
    });
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(TempFolder::Read(second), "two");
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(writer.PendingCount(), 0u);
}

}  // namespace
