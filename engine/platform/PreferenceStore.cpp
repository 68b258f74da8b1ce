/*
 * Keeps string preferences in a map and replaces their JSON file on Flush, rotating the previous
 * file into a backup. Construction clears stale staging files and loads the main file, falling
 * back to the backup. What Load learns about the two files is remembered in mainFileGood_ and
 * backupUnreadable_, and Flush uses these flags to decide which file may be overwritten and which
 * must be set aside. Flush claims the folder lock before it writes anything, and the lock is then
 * held until the store is destroyed.
 */
#include "engine/platform/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/JsonText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace engine {
namespace {
// Reads errno when called, so call it before anything else that can change errno.
std::string ErrnoMessage() { return std::error_code(errno, std::generic_category()).message(); }

// A bare name such as "prefs.json" has an empty parent, which open would reject; "." names the
// current folder instead.
std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
}  // namespace

// backupPath_ is built from filePath_, not from the moved-from parameter, so filePath_ must stay
// declared first in the class.
PreferenceStore::PreferenceStore(std::string filePath)
    : filePath_(std::move(filePath)), backupPath_(filePath_ + ".bak") {
    // Start-up is when crashed writers' staging files are known stale.
    FileIO::RemoveStaleTemporaries(FolderOf(filePath_));
    Load();
}

PreferenceStore::~PreferenceStore() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing releases the lock
}

// The lock is on the folder rather than the file because Flush renames the file, and a lock would
// travel with the old one. A held, refused or unavailable lock is remembered and decides later
// calls at once; a failure to create or open the folder is not, so the next call tries again. The
// lock belongs to the open descriptor, so a second store on this folder in the same process is
// refused too.
bool PreferenceStore::ClaimFolder() {
    if (lockFd_ >= 0 || lockUnavailable_) return true;
    if (lockRefused_) return false;
    if (FileIO::Error e = FileIO::EnsureParentFolder(filePath_)) {
        Log::ErrorF("PreferenceStore: {}", *e);
        return false;
    }
    const std::string folder = FolderOf(filePath_);
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which could otherwise hold
    // the lock after this process has ended.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Log::ErrorF("PreferenceStore: cannot open the folder {} to lock it: {}", folder, ErrnoMessage());
        return false;
    }
    int result;
    do {
        // LOCK_NB makes a held lock fail at once instead of stalling the main thread.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        // The descriptor stays open on purpose, since the lock lasts only as long as it does.
        lockFd_ = fd;
        return true;
    }
    // Saved first because close may overwrite errno, and the choice below depends on it.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
        lockRefused_ = true;
        Log::ErrorF("PreferenceStore: another running game holds the data folder {}; this one does not save "
                    "(its changes stay in memory until it quits)",
                    folder);
        return false;
    }
    // A file system without locks: one writer cannot be enforced there, but saving must go on.
    Log::WarningF("PreferenceStore: cannot lock the folder {} ({}); saving without the lock", folder,
                  std::error_code(err, std::generic_category()).message());
    lockUnavailable_ = true;
    return true;
}

std::string PreferenceStore::DefaultFilePath() { return DataFolder::Join("prefs.json"); }

// Writes to out only when the result is Ok, so Load can pass values_ directly. Unreadable covers a
// failed or oversized read, bad JSON and a top level that is not an object.
PreferenceStore::ReadResult PreferenceStore::ReadFile(const std::string& path,
                                                      std::map<std::string, std::string>& out,
                                                      std::string& error) const {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ReadResult::Missing;
    std::vector<std::uint8_t> bytes;
    if (FileIO::Error e = FileIO::ReadAll(path, bytes, MaxFileBytes)) {
        error = *e;
        return ReadResult::Unreadable;
    }
    JsonText::Json json;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!JsonText::Parse(text, json, error)) return ReadResult::Unreadable;
    if (!json.is_object()) {
        error = fmt::format("the top level is {}, not an object", json.type_name());
        return ReadResult::Unreadable;
    }
    out.clear();
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            out[key] = value.get<std::string>();
        } else {
            // One bad entry should not cost the others.
            Log::WarningF("PreferenceStore: {}: \"{}\" is {}, not a string; dropped", path, key, value.type_name());
        }
    }
    // Also Ok when entries were dropped or the object is empty; the file as a whole was
    // understood.
    return ReadResult::Ok;
}

// The backup is tried only when the main file is missing or unreadable.
bool PreferenceStore::Load() {
    values_.clear();
    mainFileGood_ = false;
    std::string mainError;
    const ReadResult main = ReadFile(filePath_, values_, mainError);
    if (main == ReadResult::Ok) {
        mainFileGood_ = true;
        return true;
    }
    std::string backupError;
    std::map<std::string, std::string> backup;
    const ReadResult fromBackup = ReadFile(backupPath_, backup, backupError);
    // Reached only when the main file was not read; a good main file leaves this flag as it was.
    backupUnreadable_ = fromBackup == ReadResult::Unreadable;
    if (fromBackup == ReadResult::Ok) {
        values_ = std::move(backup);
        if (main == ReadResult::Missing) {
            Log::WarningF("PreferenceStore: {} is missing; read the backup {}", filePath_, backupPath_);
        } else {
            Log::WarningF("PreferenceStore: {} cannot be read ({}); read the backup {}", filePath_, mainError,
                          backupPath_);
        }
        // mainFileGood_ stays false here, so the next Flush will not move a bad main file over the
        // backup that was just used.
        return true;
    }
    if (main == ReadResult::Missing && fromBackup == ReadResult::Missing) return true;  // first run
    if (main == ReadResult::Unreadable) {
        Log::ErrorF("PreferenceStore: {} cannot be read ({}) and there is no readable backup ({}); starting empty",
                    filePath_, mainError, fromBackup == ReadResult::Missing ? "none" : backupError);
    } else {
        Log::ErrorF("PreferenceStore: {} is missing and the backup {} cannot be read ({}); starting empty",
                    filePath_, backupPath_, backupError);
    }
    return false;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    // Checked on entry because the JSON writer refuses invalid UTF-8: one bad string in the map
    // would make every later Flush fail. The log gives the size, not the content.
    if (!JsonText::IsValidUtf8(key) || !JsonText::IsValidUtf8(value)) {
        Log::ErrorF("PreferenceStore: the value of a key is not valid UTF-8 and was not stored ({} bytes)",
                    value.size());
        return false;
    }
    values_[key] = value;
    return true;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::DeleteKey(const std::string& key) { values_.erase(key); }

void PreferenceStore::DeleteAll() { values_.clear(); }

// The order is the guarantee: serialise, lock, write the staging file, set old files aside, rename
// the new one in, sync the folder. A failure before the renames leaves the main file and backup
// untouched.
bool PreferenceStore::Flush() {
    JsonText::Json json = JsonText::Json::object();
    for (const auto& [key, value] : values_) json[key] = value;
    std::string text;
    std::string error;
    if (!JsonText::Dump(json, text, error)) {
        Log::ErrorF("PreferenceStore: cannot write {}: {}", filePath_, error);
        return false;
    }
    if (lockRefused_) return false;  // said once, when the lock was refused
    if (!ClaimFolder()) return false;  // also creates the folder
    // Write the new content completely before touching the old files.
    const std::string temp = FileIO::TemporaryPathFor(filePath_);
    if (FileIO::Error e = FileIO::WriteNewFile(temp, text, syncToDisk_)) {
        Log::ErrorF("PreferenceStore: {}", *e);
        return false;
    }
    std::error_code ec;
    // Arises when Load found the backup unreadable and no good main file. The first Flush writes a
    // main file and marks it good; the second would move that file over the damaged backup, so the
    // backup is renamed away first. With mainFileGood_ false the backup is not replaced, so
    // nothing needs doing.
    if (mainFileGood_ && backupUnreadable_ && std::filesystem::exists(filePath_, ec)) {
        // The unreadable backup may be the only copy left of what the store held: keep it.
        const std::string aside = FileIO::FreshTimestampedPath(backupPath_ + ".unreadable", "");
        if (std::rename(backupPath_.c_str(), aside.c_str()) == 0) {
            Log::WarningF("PreferenceStore: the unreadable {} was kept as {}", backupPath_, aside);
        } else if (errno != ENOENT) {
            Log::ErrorF("PreferenceStore: cannot move {} to {}: {}", backupPath_, aside, ErrnoMessage());
            std::remove(temp.c_str());
            return false;
        }
        backupUnreadable_ = false;
    }
    // Skipped when there is no main file, as on a first run or after reading only the backup; an
    // existing backup then stays in place.
    if (std::filesystem::exists(filePath_, ec)) {
        // The current main file becomes the backup only when it is known good; an unreadable one is
        // set aside instead, so the last good backup survives and nothing is deleted.
        const std::string aside =
            mainFileGood_ ? backupPath_ : FileIO::FreshTimestampedPath(filePath_ + ".unreadable", "");
        // On the good path this rename replaces the previous backup in one step.
        if (std::rename(filePath_.c_str(), aside.c_str()) != 0) {
            Log::ErrorF("PreferenceStore: cannot move {} to {}: {}", filePath_, aside, ErrnoMessage());
            std::remove(temp.c_str());
            return false;
        }
        if (!mainFileGood_) Log::WarningF("PreferenceStore: the unreadable {} was kept as {}", filePath_, aside);
    }
    // Between the two renames there is no main file; Load then reads the backup, which holds the
    // content just replaced.
    if (std::rename(temp.c_str(), filePath_.c_str()) != 0) {
        // A later Flush finds no main file, skips the moves above and so leaves the backup alone.
        Log::ErrorF("PreferenceStore: cannot move {} to {}: {}", temp, filePath_, ErrnoMessage());
        return false;
    }
    if (syncToDisk_) FileIO::SyncFolderOf(filePath_);  // the renames are durable only then
    // Set only after the new file is in place; it lets the next Flush turn this file into the
    // backup.
    mainFileGood_ = true;
    return true;
}

}  // namespace engine
