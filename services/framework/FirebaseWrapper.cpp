/*
 * Writes analytics as lines of JSON appended to a local file. Unless it is a dummy, the
 * constructor posts CheckDependencies to the main thread queue, which settles the path, opens the
 * file and sets ready_ on success. SendEvent and SendUserProperty each build one line and pass it
 * to Append, which throws when the write fails; Analytics::TrySend catches that, logs it and drops
 * the item.
 */
#include "services/framework/FirebaseWrapper.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/JsonText.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Quarn::Vimmo {

using engine::Log;
using Json = engine::JsonText::Json;

FirebaseWrapper::FirebaseWrapper(bool isDummy, std::string path) : path_(std::move(path)) {
    if (isDummy) return;
    initializing_ = true;
    // The posted call may run after the wrapper is destroyed; the expired weak pointer then keeps
    // it from using this.
    std::weak_ptr<bool> alive = alive_;
    engine::MainThreadQueue::Post([this, alive] {
        if (alive.lock()) CheckDependencies();
    });
}

FirebaseWrapper::~FirebaseWrapper() {
    if (file_) std::fclose(file_);
}

void FirebaseWrapper::CheckDependencies() {
    std::string status = "available";
    if (path_.empty()) {
        if (engine::DataFolder::Ensure()) path_ = engine::DataFolder::Join(DefaultFileName);
        else status = "unavailable: no data folder";
    }
    // The path is still empty when the data folder failed, and skipping this block keeps that
    // status.
    if (!path_.empty()) {
        if (engine::FileIO::Error e = engine::FileIO::EnsureParentFolder(path_)) {
            status = "unavailable: " + *e;
        } else if (!(file_ = std::fopen(path_.c_str(), "ab"))) {
            status = fmt::format("unavailable: {}: {}", path_, std::strerror(errno));
        }
    }
    Log::InfoF("FirebaseApp.CheckAndFixDependenciesAsync End: time={} Status={}", engine::Time::UnscaledTime(), status);
    // Cleared on failure too, while ready_ is set only after an available status.
    initializing_ = false;
    if (status != "available") {
        Log::Error("Firebase Dependencies error: " + status);
        return;
    }
    ready_ = true;
}

std::string FirebaseWrapper::CreateFirebaseParameter(const Analytics::Param& param) {
    switch (param.ValueType()) {
        case Analytics::ValueType::Int: return Json(param.IntValue()).dump();
        case Analytics::ValueType::Float:
            // JSON has no NaN or infinity; the back-ends send 0 for them.
            return Json(std::isfinite(param.FloatValue()) ? param.FloatValue() : 0.0).dump();
        case Analytics::ValueType::String: break;
    }
    // Param::Clip can split a multi-byte character; replace mode writes U+FFFD for the broken
    // bytes, where the default mode would throw.
    return Json(param.StringValue()).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void FirebaseWrapper::Append(const std::string& line) {
    if (!file_) throw std::runtime_error("the analytics file is not open");
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        throw std::runtime_error(fmt::format("{}: {}", path_, std::strerror(errno)));
    // Reached only after a full write and flush, so failed lines are not counted.
    ++lines_;
}

void FirebaseWrapper::SendEvent(const Analytics::Event& event) {
    // Doubled braces are fmt escapes for a single one; a level start with one parameter gives
    // {"t":12.500,"event":"level_start","params":{"index":3}}.
    std::string line = fmt::format("{{\"t\":{:.3f},\"event\":{},\"params\":{{", engine::Time::UnscaledTime(),
                                   Json(event.BackendName()).dump(-1, ' ', false, Json::error_handler_t::replace));
    bool first = true;
    for (const Analytics::Param& p : event.Parameters()) {
        if (!first) line += ',';
        first = false;
        line += Json(p.BackendName()).dump(-1, ' ', false, Json::error_handler_t::replace);
        line += ':';
        line += CreateFirebaseParameter(p);
    }
    // This is a plain string, not a fmt pattern, so both braces are written: one closes params,
    // the other the record.
    line += "}}\n";
    Append(line);
}

void FirebaseWrapper::SendUserProperty(const Analytics::UserProperty& property) {
    Json pairs = Json::object();
    // A repeated key keeps its last value.
    for (const auto& [key, value] : property.Pairs) pairs[key] = value;
    Append(fmt::format("{{\"t\":{:.3f},\"user_property\":{}}}\n", engine::Time::UnscaledTime(),
                       pairs.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

}  // namespace Quarn::Vimmo
