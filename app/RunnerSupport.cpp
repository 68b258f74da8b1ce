/*
 * Gives command-line runs their usage errors, event output, log counts and physics sanity check.
 * The error helpers write to stderr and hand back the exit code, while Reporter writes to stdout,
 * so the two streams can be separated. BodyWatch and LogTally gather state during a run that the
 * caller reads afterwards.
 */
#include "app/RunnerSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace app {

int UnknownOption(const char* program, const std::string& option, void (*usage)(FILE*)) {
    std::fprintf(stderr, "%s: unknown option %s\n", program, option.c_str());
    usage(stderr);
    return 2;
}

int BadOptionValue(const char* program, const std::string& option, const char* value, const std::string& valid) {
    // A null value gets its own message because passing null to %s is undefined.
    if (value) std::fprintf(stderr, "%s: %s needs %s, got \"%s\"\n", program, option.c_str(), valid.c_str(), value);
    else std::fprintf(stderr, "%s: %s needs %s, got nothing\n", program, option.c_str(), valid.c_str());
    return 2;
}

bool BodyWatch::Check(const engine::Scene& scene) {
    // The first problem is kept: later calls return at once and never overwrite its text.
    if (!problem_.empty()) return false;
    for (const auto& root : scene.Roots()) {
        bodies_.clear();
        root->GetComponentsInChildren(bodies_, true);
        for (const engine::Rigidbody* b : bodies_) {
            const engine::Vec3 p = b->GetTransform()->Position(), v = b->Velocity();
            // Both limits are inclusive: a body at (6000, 8000, 0) is exactly 10000 m out and
            // still passes.
            const float distance = glm::length(p), speed = glm::length(v);
            // Written so that NaN fails too.
            if (distance <= kMaxDistance && speed <= kMaxSpeed) continue;
            problem_ = fmt::format("{} left the sane range (within {:g} m of the origin, at most {:g} m/s): at ({:g}, {:g}, {:g}), {:g} m/s",
                                   b->GetGameObject()->Name(), kMaxDistance, kMaxSpeed, p.x, p.y, p.z, speed);
            return false;
        }
    }
    return true;
}

std::string Reporter::Dump(const engine::Json& j, int indent) {
    // Invalid UTF-8 is written as the replacement character instead of raising an exception.
    return j.dump(indent, ' ', false, engine::Json::error_handler_t::replace);
}

void Reporter::Event(const std::string& kind, engine::Json fields) {
    const std::string stamp = stampFrames_ ? "[frame " + std::to_string(engine::Time::FrameCount()) + "] " : "";
    if (json_) {
        // The fields were taken by value, so adding keys leaves the caller's object alone. A field
        // already called "event" is overwritten.
        fields["event"] = kind;
        if (stampFrames_) fields["frame"] = engine::Time::FrameCount();
        std::printf("%s\n", Dump(fields).c_str());
    } else if (kind == "log") {
        // Both fields must be strings, since get throws on a missing or differently typed one.
        std::printf("%s%s: %s\n", stamp.c_str(), fields["level"].get<std::string>().c_str(),
                    fields["text"].get<std::string>().c_str());
    } else {
        std::printf("%s%s: %s\n", stamp.c_str(), kind.c_str(), Dump(fields).c_str());
    }
}

void Reporter::Summary(const engine::Json& summary) {
    // JSON mode ignores the indent, which keeps the summary on one line like the events.
    if (json_) std::printf("%s\n", Dump(engine::Json{{"summary", summary}}).c_str());
    else std::printf("summary: %s\n", Dump(summary, summaryIndent_).c_str());
    std::fflush(stdout);
}

LogTally::LogTally(std::function<void(const engine::LogEntry&)> forward) : forward_(std::move(forward)) {
    // The callback holds this object's address, which is why the class can't be copied and the
    // destructor must unsubscribe. Levels below Warning are not counted but are still forwarded.
    id_ = engine::Log::Subscribe([this](const engine::LogEntry& e) {
        if (e.level == engine::LogLevel::Warning) ++warnings_;
        if (e.level >= engine::LogLevel::Error) ++errors_;
        if (forward_) forward_(e);
    });
}

LogTally::~LogTally() { engine::Log::Unsubscribe(id_); }

}  // namespace app
