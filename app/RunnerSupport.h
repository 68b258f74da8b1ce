#pragma once
// What the headless runner's commands share: strict number parsing of option values, usage
// errors, the reporter that prints events and the summary, a tally of logged problems, and the
// watch that fails a run whose bodies blow up.
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class Rigidbody;
class Scene;
}  // namespace engine

namespace app {

/// Reads a whole number from an option value into out. False (out untouched) for null or empty
/// text, trailing characters, values out of T's range, non-finite floats, and a minus sign on an
/// unsigned type.
template <class T>
bool ParseNumber(const char* text, T& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
        const double d = std::strtod(text, &end);
        if (*end || errno == ERANGE || !std::isfinite(d)) return false;
        out = static_cast<T>(d);
    } else if constexpr (std::is_unsigned_v<T>) {
        if (text[0] == '-') return false;
        const unsigned long long u = std::strtoull(text, &end, 10);
        if (end == text || *end || errno == ERANGE || u > static_cast<unsigned long long>(static_cast<T>(-1))) return false;
        out = static_cast<T>(u);
    } else {
        const long long v = std::strtoll(text, &end, 10);
        if (end == text || *end || errno == ERANGE) return false;
        if (static_cast<long long>(static_cast<T>(v)) != v) return false;
        out = static_cast<T>(v);
    }
    return true;
}

/// ParseNumber, and the value within [lo, hi]. False (out untouched) otherwise.
template <class T>
bool ParseNumberIn(const char* text, T lo, T hi, T& out) {
    T v{};
    if (!ParseNumber(text, v) || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

/// Prints "<program>: unknown option <option>" and the usage to stderr; returns the exit code 2.
int UnknownOption(const char* program, const std::string& option, void (*usage)(FILE*));
/// Prints "<program>: <option> needs <valid>, got "<value>"" (or "got nothing" for a null value)
/// to stderr; returns the exit code 2.
int BadOptionValue(const char* program, const std::string& option, const char* value, const std::string& valid);

/// Watches a run's rigid bodies for a blow-up: a body farther than kMaxDistance from the origin,
/// faster than kMaxSpeed, or not finite has left every range the game can mean.
class BodyWatch {
public:
    /// Metres from the world's origin.
    static constexpr float kMaxDistance = 10000.0f;
    /// Metres per second.
    static constexpr float kMaxSpeed = 500.0f;
    /// Checks every rigid body of the scene; false once one has left the range (it stays false).
    bool Check(const engine::Scene& scene);
    /// What left the range, where and how fast; empty while every body is inside.
    const std::string& Problem() const { return problem_; }

private:
    std::vector<engine::Rigidbody*> bodies_;
    std::string problem_;
};

/// Prints a run's events and its summary to stdout: one JSON object per line, or readable text.
class Reporter {
public:
    /// stampFrames adds the frame count to every event; summaryIndent pretty-prints the text
    /// summary (-1: one line).
    explicit Reporter(bool json, bool stampFrames = true, int summaryIndent = -1)
        : json_(json), stampFrames_(stampFrames), summaryIndent_(summaryIndent) {}
    /// One event of the given kind with its fields ("log" events read level and text).
    void Event(const std::string& kind, engine::Json fields);
    /// The last line of the run, flushed.
    void Summary(const engine::Json& summary);
    /// One-line JSON that never throws on bad UTF-8.
    static std::string Dump(const engine::Json& j, int indent = -1);

private:
    bool json_;
    bool stampFrames_;
    int summaryIndent_;
};

/// Counts the warnings and errors logged while it lives and hands every line to an optional
/// listener.
class LogTally {
public:
    explicit LogTally(std::function<void(const engine::LogEntry&)> forward = {});
    ~LogTally();
    LogTally(const LogTally&) = delete;
    LogTally& operator=(const LogTally&) = delete;
    /// Warnings logged so far.
    int Warnings() const { return warnings_; }
    /// Errors (and worse) logged so far.
    int Errors() const { return errors_; }

private:
    int id_ = -1;
    int warnings_ = 0;
    int errors_ = 0;
    std::function<void(const engine::LogEntry&)> forward_;
};

}  // namespace app
