#pragma once
// The engine's log: four levels, UTF-8 texts passed through unchanged, several sinks and a hook.
#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of a log line.
enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

/// The text of a level as it appears in sinks ("info", "warning", "error", "exception").
const char* LogLevelName(LogLevel level);

/// One logged line.
struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

/// Global log. Thread-safe; sinks and subscribers are called under its lock, in the order added.
class Log {
public:
    using Listener = std::function<void(const LogEntry&)>;

    /// Log a line at the given level.
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Exception(std::string_view text) { Write(LogLevel::Exception, text); }

    /// Formatting forms: Log::InfoF("loaded {} in {} ms", path, ms).
    template <class... A> static void InfoF(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void WarningF(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void ErrorF(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    /// Subscribe to every line; returns an id for Unsubscribe. Listeners must not log themselves.
    static int Subscribe(Listener listener);
    static void Unsubscribe(int id);

    /// stderr sink, on by default; lines below minLevel are not printed there.
    static void SetStderr(bool enabled, LogLevel minLevel = LogLevel::Info);
    /// Append every line to a file (UTF-8, one line each, with its level); empty path closes it.
    static bool SetFile(const std::string& path);
};

/// In-memory capture for tests: records every line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines captured so far.
    std::vector<LogEntry> Entries() const;
    /// Number of lines at a level.
    int Count(LogLevel level) const;
    /// True when some line at the level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;
    /// True when some line of any level contains the text.
    bool Contains(std::string_view text) const;
    void Clear();

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace engine
