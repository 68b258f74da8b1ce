#pragma once
// The key-value preference store: string values kept in memory and written to one file in the data
// folder only on Flush. The file is replaced atomically; the file it replaces is kept as a backup
// and read when the main file is missing or cannot be read. Before it writes, a store takes an
// advisory lock on the file's folder (ClaimFolder); while another process (a second running game)
// holds it, this store only reads and keeps its changes in memory.
#include <cstddef>
#include <map>
#include <string>

namespace engine {

/// Durable string preferences in one JSON file (an object of string values). Main thread only.
class PreferenceStore {
public:
    /// A store kept in filePath (backup beside it as filePath + ".bak"); loads it at once.
    explicit PreferenceStore(std::string filePath);
    /// Releases the folder lock.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    /// The store file in the data folder: <data folder>/prefs.json.
    static std::string DefaultFilePath();

    /// Re-read the file (or the backup), dropping unflushed changes. False when nothing readable
    /// was found although a file exists; the store is then empty.
    bool Load();

    /// The value of key, or defaultValue when the key is absent.
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    /// Set a value (kept in memory until Flush). Refused, with a logged error, when the key or the
    /// value is not valid UTF-8, because the file could not hold it faithfully.
    bool SetString(const std::string& key, const std::string& value);
    /// Whether the key is present.
    bool HasKey(const std::string& key) const;
    /// Remove one key.
    void DeleteKey(const std::string& key);
    /// Remove every key.
    void DeleteAll();
    /// Write every key to disk now, crash-safely. False, with a logged error, on failure; Load
    /// then still finds the previous content. Also false, logged once, when another process holds
    /// the folder: that process stays the one writer.
    bool Flush();
    /// Take the folder lock now (creating the folder when missing), so that a second running game
    /// learns at start-up that it will not save; Flush takes it otherwise. False, logged once,
    /// while another process holds it; the store then never writes.
    bool ClaimFolder();
    /// Whether this store holds the folder lock.
    bool HoldsFolderLock() const { return lockFd_ >= 0; }

    /// Largest store file read; a larger one counts as unreadable.
    static constexpr std::size_t MaxFileBytes = std::size_t{16} << 20;

    /// The main file.
    const std::string& FilePath() const { return filePath_; }
    /// The backup: the previous good main file.
    const std::string& BackupPath() const { return backupPath_; }
    /// Whether Flush syncs to disk (true). Only benchmarks turn this off.
    void SetSyncToDisk(bool enabled) { syncToDisk_ = enabled; }

private:
    enum class ReadResult { Ok = 0, Missing = 1, Unreadable = 2 };
    ReadResult ReadFile(const std::string& path, std::map<std::string, std::string>& out, std::string& error) const;

    std::string filePath_;
    std::string backupPath_;
    std::map<std::string, std::string> values_;
    // Whether the main file on disk is known good; only then may it become the backup.
    bool mainFileGood_ = false;
    // Whether the backup on disk was found unreadable; it is set aside before it is replaced.
    bool backupUnreadable_ = false;
    bool syncToDisk_ = true;
    int lockFd_ = -1;
    // Another process held the folder when this store claimed it; this store never writes.
    bool lockRefused_ = false;
    // The file system has no locks; the store writes without one.
    bool lockUnavailable_ = false;
};

}  // namespace engine
