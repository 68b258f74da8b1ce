/*
 * Buffers events and user properties and hands events to the back-end in the order they were
 * added. The AddEvent overloads end in the three-argument one, which queues and calls TrySend;
 * ManualUpdate calls it again, so what was queued while the back-end was missing or initialising
 * goes out later. Param and Event settle their contents at construction, so a back-end reads a
 * name through BackendName and the value that ValueType selects. Revenue also goes straight to the
 * attribution wrapper, outside the queue.
 */
#include "services/framework/Analytics.h"

#include "engine/core/Log.h"
#include "services/framework/AdjustWrapper.h"

#include <exception>

namespace Quarn::Vimmo {

using engine::Log;

// --- Param ------------------------------------------------------------------------------------

std::string Analytics::Param::Clip(std::optional<std::string> value) {
    if (!value) return {};
    // The limit counts bytes, not characters: 50 two-byte letters are 100 bytes and are cut to 99,
    // which splits the last one.
    if (value->size() > MaxStringLength) value->resize(MaxStringLength);
    return std::move(*value);
}

Analytics::Param::Param(Analytics::ParamType type, std::int64_t value)
    : type_(type), valueType_(Analytics::ValueType::Int), intValue_(value) {}
Analytics::Param::Param(Analytics::ParamType type, double value)
    : type_(type), valueType_(Analytics::ValueType::Float), floatValue_(value) {}
Analytics::Param::Param(Analytics::ParamType type, std::optional<std::string> value)
    : type_(type), valueType_(Analytics::ValueType::String), stringValue_(Clip(std::move(value))) {}
Analytics::Param::Param(std::string customName, std::int64_t value)
    : valueType_(Analytics::ValueType::Int), customName_(std::move(customName)), intValue_(value) {}
Analytics::Param::Param(std::string customName, double value)
    : valueType_(Analytics::ValueType::Float), customName_(std::move(customName)), floatValue_(value) {}
Analytics::Param::Param(std::string customName, std::optional<std::string> value)
    : valueType_(Analytics::ValueType::String), customName_(std::move(customName)), stringValue_(Clip(std::move(value))) {}
// Null is mapped to none here because building a std::string from a null pointer is undefined;
// Clip then turns none into an empty string.
Analytics::Param::Param(std::string customName, const char* value)
    : Param(std::move(customName), value ? std::optional<std::string>(value) : std::nullopt) {}

// There is no default label: a new ParamType without its own case would return customName_, which
// is empty for parameters built from a type.
std::string Analytics::Param::BackendName() const {
    switch (type_) {
        case Analytics::ParamType::LevelName: return "level_name";
        case Analytics::ParamType::Index: return "index";
        case Analytics::ParamType::Custom: break;
    }
    return customName_;
}

// --- Event ------------------------------------------------------------------------------------

Analytics::Event::Event(Analytics::EventType type, std::string customName, std::vector<Param> parameters)
    : type_(type),
      customName_(type == Analytics::EventType::Custom ? std::move(customName) : std::string()),
      parameters_(std::move(parameters)) {}

std::string Analytics::Event::BackendName() const {
    switch (type_) {
        case Analytics::EventType::AppOpen: return "app_open";
        case Analytics::EventType::LevelStart: return "level_start";
        case Analytics::EventType::LevelEnd: return "level_end";
        case Analytics::EventType::Custom: break;
    }
    return customName_;
}

// --- Analytics --------------------------------------------------------------------------------

Analytics::Analytics(AdjustWrapper* adjust) : adjust_(adjust) {}
Analytics::~Analytics() = default;

void Analytics::SetFirebase(std::shared_ptr<IFirebaseWrapper> firebase) { firebase_ = std::move(firebase); }

void Analytics::AddEvent(EventType type, std::vector<Param> parameters) { AddEvent(type, std::string(), std::move(parameters)); }

void Analytics::AddEvent(const std::string& customEventName, std::vector<Param> parameters) {
    AddEvent(EventType::Custom, customEventName, std::move(parameters));
}

void Analytics::AddEvent(EventType type, const std::string& customEventName, std::vector<Param> parameters) {
    eventQueue_.emplace_back(type, customEventName, std::move(parameters));
    TrySend();
}

void Analytics::AddErrorEvent(const std::string& message) { AddEvent("vx_error", {Param("arg", std::optional(message))}); }

void Analytics::AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                                const std::string& adUnitId, const std::string& maxPlacement) {
    AddEvent("vx_revenue", {Param("placement", std::optional(userPlacement)), Param("revenue", revenue)});
    // Not queued, so the revenue is counted even when no back-end is set or the event is dropped.
    if (adjust_) adjust_->SendMaxRevenueEvent(revenue, networkName, adUnitId, maxPlacement);
}

void Analytics::SetUserProperty(UserProperty property) {
    userProperty_ = std::move(property);
    // The flag may still be true from an earlier set, which would keep the new one from going out.
    userPropertySent_ = false;
    TrySend();
}

void Analytics::TrySend() {
    IFirebaseWrapper* firebase = firebase_.get();
    if (!firebase || firebase->Initializing() || sending_) return;
    // A back-end that logs while it sends may bring us back here; the outer call goes on.
    sending_ = true;
    // Read once, so one pass either tries to deliver or discards everything that waits.
    const bool ready = firebase->Ready();
    if (userProperty_ && !userPropertySent_) {
        if (ready) {
            for (const auto& pair : userProperty_->Pairs) {
                try {
                    // One pair per call, so a failure costs only that pair: if the second of three
                    // throws, the first and third still go out.
                    firebase->SendUserProperty(UserProperty{{pair}});
                } catch (const std::exception& e) {
                    Log::ErrorF("Analytics: user property {} was not sent: {}", pair.first, e.what());
                }
            }
        }
        // Set after failures and when the back-end is not ready as well, so no pair is tried
        // again.
        userPropertySent_ = true;
    }
    while (!eventQueue_.empty()) {
        Event event = std::move(eventQueue_.front());
        // Removed before sending, so an event that throws is not retried, and one added during the
        // send joins the end of the queue and is taken by this same loop.
        eventQueue_.pop_front();
        if (!ready) continue;
        try {
            firebase->SendEvent(event);
        } catch (const std::exception& e) {
            Log::ErrorF("Analytics: event {} was not sent: {}", event.BackendName(), e.what());
        }
    }
    sending_ = false;
}

}  // namespace Quarn::Vimmo
