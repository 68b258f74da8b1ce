/*
 * Reads and writes whole files, either directly on the calling thread or through one background
 * worker whose results come back through MainThreadQueue. An atomic write fills a uniquely named
 * temporary beside its target and then renames it over the target, so a reader finds the old
 * content or the new, not a mixture. Failures come back as text, and an empty Error means success.
 * The temporary's name carries the process id, by which RemoveStaleTemporaries later recognises
 * leftovers of processes that are gone.
 */
#include "engine/platform/FileIO.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ZORBATEK_FILEIO_INLINE 1  // no threads in this build: transfers run at once, results still queued
#endif

namespace engine {
namespace {

// The code is passed in because clean-up calls such as close may overwrite errno before the text
// is built.
std::string ErrnoText(const char* what, const std::string& path, int err) {
    return fmt::format("{} {}: {}", what, path, std::error_code(err, std::generic_category()).message());
}

// One worker for all transfers: requests run in the order made, so two writes to one path land in
// order, and the worker finishes what is queued before the process ends.
class Worker {
public:
    static Worker& Instance() {
        static Worker worker;
        return worker;
    }

    void Push(std::function<void()> job) {
#ifdef ZORBATEK_FILEIO_INLINE
        // Runs on the caller's thread; jobs_ stays empty and busy_ false, so WaitIdle returns at
        // once.
        job();
#else
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
#endif
    }

    // Waits for the transfers, not for their callbacks, which may still be queued for the main
    // thread. A job must not call this: busy_ stays true until the job returns, so it would wait
    // for itself.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    Worker() {
#ifndef ZORBATEK_FILEIO_INLINE
        // Started in the constructor body, when the mutex, conditions and queue that Run uses
        // already exist.
        thread_ = std::thread([this] { Run(); });
#endif
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stop_ with nothing left
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // The job has left the queue but is not done; without this flag WaitIdle would see an
            // empty queue and return in the middle of a transfer.
            busy_ = true;
            // The lock is released while the job runs, so Push does not wait for the disk and a
            // job may itself push another.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

bool WriteFully(int fd, const char* data, std::size_t size) {
    // write may take only part of the data, or be interrupted before it takes any, so the loop
    // moves past what was taken and repeats on EINTR.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::atomic<unsigned> g_tempCounter{0};
constexpr std::string_view kTempMarker = ".tmp-";

// The process id in a staging name "<target>.tmp-<pid>-<counter>", or none for any other name.
std::optional<long> TemporaryOwner(std::string_view name) {
    // The last marker counts, since the target's own name may contain one. In "a.txt.tmp-1234-7"
    // the rest is "1234-7", the dash is at 4 and the owner is 1234. A marker at the very start
    // leaves no target name and is rejected.
    const std::size_t at = name.rfind(kTempMarker);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    const std::string_view rest = name.substr(at + kTempMarker.size());
    const std::size_t dash = rest.find('-');
    // At most nine digits keeps the id at 999999999 or below, so stol cannot overflow even a
    // 32-bit long.
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size()) return std::nullopt;
    const auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return std::nullopt;
    const long pid = std::stol(std::string(rest.substr(0, dash)));
    if (pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

void FileIO::ReadAllAsync(std::string path, ReadCallback onComplete) {
    Worker::Instance().Push([path = std::move(path), onComplete = std::move(onComplete)]() mutable {
        std::vector<std::uint8_t> bytes;
        Error error = ReadAll(path, bytes);
        // The read has already been done; without a callback its bytes and its error are dropped.
        if (!onComplete) return;
        MainThreadQueue::Post([onComplete = std::move(onComplete), bytes = std::move(bytes),
                               error = std::move(error)]() mutable { onComplete(std::move(bytes), std::move(error)); });
    });
}

void FileIO::WriteAllAsync(std::string path, std::vector<std::uint8_t> bytes, WriteCallback onComplete) {
    Worker::Instance().Push([path = std::move(path), bytes = std::move(bytes),
                             onComplete = std::move(onComplete)]() mutable {
        Error error = WriteAllAtomic(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!onComplete) return;
        MainThreadQueue::Post([onComplete = std::move(onComplete), error = std::move(error)]() mutable {
            onComplete(std::move(error));
        });
    });
}

// A rename is only durable once the folder holding the entry is synced.
void FileIO::SyncFolderOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part, so the working folder is synced.
    if (parent.empty()) parent = ".";
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Nothing is returned, so a folder that cannot be opened or synced goes unreported to the
    // caller.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void FileIO::WaitForIdle() { Worker::Instance().WaitIdle(); }

FileIO::Error FileIO::ReadAll(const std::string& path, std::vector<std::uint8_t>& outBytes, std::size_t maxBytes) {
    outBytes.clear();
    // Non-blocking, so that opening a FIFO nobody writes does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ErrnoText("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return ErrnoText("cannot stat", path, err);
    }
    // Tested on the open descriptor, so the answer concerns the very file that is read below.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fmt::format("cannot read {}: {}", path, S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file");
    }
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fmt::format("cannot read {}: {} bytes exceed the limit of {}", path, st.st_size, maxBytes);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    outBytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t got = 0;
    Error error;
    for (;;) {
        // The size is a hint only (the file may grow, or report 0 as some special files do).
        if (got == outBytes.size()) {
            // The buffer may hold one byte more than the limit, to tell full from too long. With a
            // limit of 10 it can reach 11: a file of 10 bytes then meets its end and passes, while
            // an 11th byte proves it is too long.
            if (got >= maxBytes + 1) {
                error = fmt::format("cannot read {}: it grew past the limit of {} bytes", path, maxBytes);
                break;
            }
            outBytes.resize(std::min(got + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, outBytes.data() + got, outBytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("cannot read", path, errno);
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unused room, and the extra byte after the error above. If a read fails, the
    // bytes got so far stay in outBytes beside the error.
    outBytes.resize(std::min(got, maxBytes));
    ::close(fd);
    return error;
}

FileIO::Error FileIO::EnsureParentFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::is_directory(parent, ec)) return std::nullopt;
    // ec is set afresh here, so an error from the test above does not count by itself.
    std::filesystem::create_directories(parent, ec);
    if (ec) return fmt::format("cannot create folder {}: {}", parent.string(), ec.message());
    return std::nullopt;
}

FileIO::Error FileIO::WriteNewFile(const std::string& path, std::string_view bytes, bool syncToDisk) {
    // A file already at this path is emptied, and a later failure unlinks it, so no half-written
    // file stays behind.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ErrnoText("cannot create", path, errno);
    const char* what = nullptr;
    if (!WriteFully(fd, bytes.data(), bytes.size())) {
        what = "cannot write";
    } else if (syncToDisk && ::fsync(fd) != 0) {
        what = "cannot sync";
    }
    // Saved before close, which may change errno. close can itself report a failed write, but an
    // earlier error takes precedence.
    int err = errno;
    if (::close(fd) != 0 && what == nullptr) {
        what = "cannot close";
        err = errno;
    }
    if (what == nullptr) return std::nullopt;
    ::unlink(path.c_str());
    return ErrnoText(what, path, err);
}

FileIO::Error FileIO::WriteAllAtomic(const std::string& path, std::string_view bytes, bool syncToDisk) {
    if (path.empty()) return std::string("cannot write: empty path");
    if (Error e = EnsureParentFolder(path)) return e;
    // A unique temporary name, so that concurrent writers of one target never share a temporary.
    const std::string temp = TemporaryPathFor(path);
    if (Error e = WriteNewFile(temp, bytes, syncToDisk)) return e;
    // The temporary lies in the target's folder, so this normally stays within one file system,
    // where rename replaces the target in one step. With syncToDisk the content is synced before
    // the rename and the folder after it, so the new name cannot become durable ahead of its data.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return ErrnoText("cannot replace", path, err);
    }
    if (syncToDisk) SyncFolderOf(path);
    return std::nullopt;
}

std::string FileIO::TemporaryPathFor(const std::string& path) {
    // The process id separates processes and the atomic counter separates calls within one. For
    // "a.txt" in process 1234 the first two names could be "a.txt.tmp-1234-0" and
    // "a.txt.tmp-1234-1". TemporaryOwner parses this form, so the two must change together.
    return fmt::format("{}{}{}-{}", path, kTempMarker, static_cast<long>(::getpid()), g_tempCounter++);
}

int FileIO::RemoveStaleTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // The kill below sends signal 0, which only tests for existence. ESRCH alone counts as
        // gone: EPERM means that the process lives under another user, so its file is kept.
        const std::optional<long> pid = TemporaryOwner(name);
        // Our own writers may be staging right now; a live process still owns its file.
        if (!pid || *pid == self || !(::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH)) continue;
        // is_regular_file follows links, so a link to a regular file needs the second test to be
        // left alone.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        if (::unlink(entry.path().c_str()) == 0) {
            ++removed;
        } else {
            Log::WarningF("FileIO: cannot remove the stale temporary file {}: {}", entry.path().string(),
                          std::error_code(errno, std::generic_category()).message());
        }
    }
    if (removed > 0) Log::InfoF("FileIO: removed {} stale temporary file(s) left by a crash in {}", removed, folder);
    return removed;
}

std::string FileIO::FreshTimestampedPath(const std::string& stem, const std::string& extension) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The stamp is in UTC, so names sort by time whatever the local zone.
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = fmt::format("{}-{}", stem, stamp);
    std::string candidate = base + extension;
    std::error_code ec;
    // Calls within the same second share a stamp: the first free name among stem-stamp,
    // stem-stamp-2, stem-stamp-3 and so on is taken. Nothing is created, so the name is not
    // reserved.
    for (int n = 2; std::filesystem::exists(candidate, ec) && n < 10000; ++n) {
        candidate = fmt::format("{}-{}{}", base, n, extension);
    }
    return candidate;
}

}  // namespace engine
