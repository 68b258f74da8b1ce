#include "engine/core/Signal.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {
namespace detail {

std::uint64_t SignalCore::Add(std::unique_ptr<SignalSlot> slot) {
    // Listeners die without telling: sweep them here too, so a signal that is connected often and
    // seldom emitted does not grow.
    holes = true;
    Compact();
    slot->id = nextId++;
    slots.push_back(std::move(slot));
    return slots.back()->id;
}

void SignalCore::Disconnect(std::uint64_t id) {
    for (auto& s : slots)
        if (s->id == id) {
            s->connected = false;
            holes = true;
            break;
        }
    Compact();
}

void SignalCore::DisconnectListener(const Object* listener) {
    if (!listener) return;
    for (auto& s : slots)
        if (s->listener.Get() == listener) {
            s->connected = false;
            holes = true;
        }
    Compact();
}

void SignalCore::DisconnectAll() {
    for (auto& s : slots) s->connected = false;
    holes = true;
    Compact();
}

bool SignalCore::Connected(std::uint64_t id) const {
    if (closed) return false;
    for (auto& s : slots)
        if (s->id == id) return s->Live();
    return false;
}

int SignalCore::LiveCount() const {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s->Live(); }));
}

void SignalCore::Compact() {
    // A running emit holds indices and the slot it calls: the sweep waits for the outermost one.
    if (emitting > 0 || !holes) return;
    slots.erase(std::remove_if(slots.begin(), slots.end(), [](const auto& s) { return !s->Live(); }), slots.end());
    holes = false;
}

void SignalCore::EndEmit() {
    --emitting;
    Compact();
}

void SignalCore::ClearAuthored() {
    for (auto& s : slots)
        if (s->authored) {
            s->connected = false;
            holes = true;
        }
    Compact();
}

void SignalCore::CopyAuthoredFrom(const SignalCore& other) {
    std::vector<std::unique_ptr<SignalSlot>> copies;
    for (auto& s : other.slots) {
        if (!s->authored || !s->Live()) continue;
        auto c = std::make_unique<SignalSlot>();
        c->listener = s->listener;
        c->authored = true;
        c->dropArgs = s->dropArgs;
        c->handler = s->handler;
        c->handlerName = s->handlerName;
        copies.push_back(std::move(c));
    }
    ClearAuthored();
    for (auto& c : copies) Add(std::move(c));
}

void SignalCore::RemapAuthored(const std::function<Object*(Object*)>& map) {
    for (auto& s : slots) {
        if (!s->authored || !s->Live()) continue;
        // The clone of a component is a component of the same type, so its handler applies as is.
        if (Object* to = map(s->listener.Get())) s->listener.Reset(to);
    }
}

void ReportRefusedConnection() {
    Log::Error("Signal::Connect: a connection needs a listening object and a handler; nothing was connected");
}

}  // namespace detail

void Connection::Disconnect() {
    if (auto core = core_.lock()) core->Disconnect(id_);
    core_.reset();
}

bool Connection::Connected() const {
    auto core = core_.lock();
    return core && core->Connected(id_);
}

}  // namespace engine
