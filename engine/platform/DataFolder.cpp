/*
 * Works out where the game's data goes: the path given to SetPath unless it is empty, else a
 * folder derived from the environment anew on each call. Ensure and Join both start from Path, and
 * only Ensure creates anything on disk.
 */
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
std::string g_override;
std::atomic<bool> g_warnedNoHome{false};

// XDG asks that relative values be ignored, so only absolute paths count.
std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return {};
    return v;
}

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no size to suggest, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    // A return of 0 with a null result means the user has no entry, so both are tested. pw_dir
    // points into buffer, and the returned string copies it before the buffer goes.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return {};
}
}  // namespace

std::string DataFolder::DefaultPath() {
    std::string base = AbsoluteEnv("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = HomeFolder();
        if (home.empty()) {
            // No home at all (a bare container): keep the data beside the working folder.
            if (!g_warnedNoHome.exchange(true)) {
                Log::Warning("DataFolder: no home folder found; using ./zorbatek-data");
            }
            std::error_code ec;
            const std::filesystem::path cwd = std::filesystem::current_path(ec);
            // Returned as it is, without the suffix added below; the name stays relative if the
            // working folder cannot be read.
            return ec ? std::string("zorbatek-data") : (cwd / "zorbatek-data").string();
        }
        base = (std::filesystem::path(home) / ".local" / "share").string();
    }
    return (std::filesystem::path(base) / "zorbatek").string();
}

std::string DataFolder::Path() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty()) return g_override;
    }
    return DefaultPath();
}

void DataFolder::SetPath(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_override = path;
}

bool DataFolder::Ensure() {
    const std::string path = Path();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path)) {
        Log::ErrorF("DataFolder: cannot create {}: {}", path, ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

std::string DataFolder::Join(const std::string& name) {
    // An absolute name replaces the folder, as the path operator does.
    return (std::filesystem::path(Path()) / name).string();
}

}  // namespace engine
