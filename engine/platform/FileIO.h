#pragma once
// Whole-file reads and writes. The asynchronous forms do the transfer on one worker thread, in the
// order requested, and hand the result back through MainThreadQueue, so call-backs run on the main
// thread at the next Drain and game code needs no locks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// File transfers of whole files. An error is a readable text naming the path; none means success.
class FileIO {
public:
    using Error = std::optional<std::string>;
    /// Result of a read: the bytes read (as far as it got on failure) and the error, if any.
    using ReadCallback = std::function<void(std::vector<std::uint8_t> bytes, Error error)>;
    /// Result of a write: the error, if any.
    using WriteCallback = std::function<void(Error error)>;

    /// Read a whole file on the worker; onComplete runs on the main thread. onComplete may be empty.
    static void ReadAllAsync(std::string path, ReadCallback onComplete);
    /// Replace a whole file on the worker (see WriteAllAtomic); onComplete runs on the main thread.
    static void WriteAllAsync(std::string path, std::vector<std::uint8_t> bytes, WriteCallback onComplete);
    /// Block until the worker has run every transfer asked for so far. Their call-backs are posted
    /// to MainThreadQueue, not run. For tests and shutdown.
    static void WaitForIdle();

    /// Largest file ReadAll takes unless told otherwise.
    static constexpr std::size_t MaxReadBytes = std::size_t{256} << 20;

    /// Read a whole regular file now. A FIFO, a device or a folder is refused without blocking,
    /// and so is a file larger than maxBytes. outBytes holds what was read, also on failure.
    static Error ReadAll(const std::string& path, std::vector<std::uint8_t>& outBytes,
                         std::size_t maxBytes = MaxReadBytes);
    /// Replace a whole file now: write a temporary file beside it, sync it, rename it over the
    /// target and sync the folder, so a crash leaves either the old or the new content, never a
    /// torn file. syncToDisk false skips both syncs (benchmarks only; not crash-safe).
    static Error WriteAllAtomic(const std::string& path, std::string_view bytes, bool syncToDisk = true);
    /// Create or truncate the file at path and write bytes to it, synced when syncToDisk; on
    /// failure the partial file is removed. The staging step of a crash-safe replace.
    static Error WriteNewFile(const std::string& path, std::string_view bytes, bool syncToDisk);
    /// Sync the folder holding path, making renames and creations in it durable.
    static void SyncFolderOf(const std::string& path);
    /// Create the parent folder of a path when missing.
    static Error EnsureParentFolder(const std::string& path);
    /// A staging name beside path that no other writer uses: path + ".tmp-" + process id + "-" +
    /// a counter. RemoveStaleTemporaries recognises these names.
    static std::string TemporaryPathFor(const std::string& path);
    /// Remove the staging files (see TemporaryPathFor) in one folder, not below it, whose writing
    /// process no longer runs: leftovers of a crash. Returns how many were removed.
    static int RemoveStaleTemporaries(const std::string& folder);
    /// A path that does not exist yet: stem + "-" + UTC time + extension, with "-2", "-3"... added
    /// when needed. Used to set aside files that could not be read.
    static std::string FreshTimestampedPath(const std::string& stem, const std::string& extension);
};

}  // namespace engine
