/*
 * Sends each log line to stderr, then to an optional file, then to the subscribed listeners, all
 * under one lock so that lines from different threads do not mix. The sinks and listeners live in
 * a single shared state. LogCapture is a listener that stores copies of the lines between its
 * construction and destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    // Recursive because a listener runs with the lock held and may log, which enters Write again
    // on the same thread.
    std::recursive_mutex mutex;
    bool stderrOn = true;
    LogLevel stderrMin = LogLevel::Info;
    FILE* file = nullptr;
    int nextId = 1;
    std::map<int, Log::Listener> listeners;  // ordered by id: subscription order
    bool inListener = false;
};

// Built on first use, so logging also works from the initialisers of other globals.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The minimum level limits stderr only; the file and the listeners get lines of any level.
    if (s.stderrOn && level >= s.stderrMin)
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
        // Flushed per line so the text has left the process's buffer if the program crashes right
        // after.
        std::fflush(s.file);
    }
    // The nested line has already reached stderr and the file; only the listeners miss it.
    if (s.inListener) return;  // a listener that logs would recurse for ever
    s.inListener = true;
    LogEntry entry{level, std::string(text)};
    for (auto& [id, listener] : s.listeners) listener(entry);
    s.inListener = false;
}

int Log::Subscribe(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

// Waits for the lock, so once this returns on another thread no call of the listener is still in
// progress. LogCapture's destructor relies on that.
void Log::Unsubscribe(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

void Log::SetStderr(bool enabled, LogLevel minLevel) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrOn = enabled;
    s.stderrMin = minLevel;
}

bool Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is opened, so a failed open leaves no file sink.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

LogCapture::LogCapture() {
    id_ = Log::Subscribe([this](const LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}

LogCapture::~LogCapture() { Log::Unsubscribe(id_); }

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& e : entries_) n += e.level == level;
    return n;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
