#pragma once
// Events. A Signal calls the handlers connected to it, in the order they were connected. Every
// connection is bound to a listening object and ends when that object dies, so no handler of a
// dead listener is ever called and nothing has to disconnect in OnDestroy.
//
//     Signal<const HitArgs&> onHit;                                  // a field of the sender
//     onHit.Connect(this, &Door::OnHit);                              // ends with this Door
//     onHit.Emit(args);
//
// Emitting is safe whatever the handlers do, with these rules: a handler connected during an emit
// is first called by the next emit; a connection ended during an emit (disconnected, or its
// listener destroyed) is not called after that; when a handler destroys the signal itself (its
// owner died), the emit stops there. Emitting allocates nothing.
//
// Authored bindings are connections made from data: a template wires a signal field to a handler
// that the listener's type registered by name (EventHandler.h). They are cloned with their
// component, and a binding to an object of the cloned tree points into the clone.
#include "engine/core/Component.h"
#include "engine/core/EventHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

/// One connection of a signal: the part that does not depend on the event's arguments.
struct SignalSlot {
    virtual ~SignalSlot() = default;
    /// Unique within its signal; Connection handles find the slot by it.
    std::uint64_t id = 0;
    /// The object whose end ends the connection.
    Ref<Object> listener;
    /// False once disconnected.
    bool connected = true;
    /// An authored binding: the listener is a component, called through its registered handler.
    bool authored = false;
    /// The handler takes no arguments: the event's are dropped.
    bool dropArgs = false;
    /// The registered handler of an authored binding.
    EventHandler handler;
    /// Its registered name (debug dump).
    std::string handlerName;

    /// Connected, and the listener alive.
    bool Live() const { return connected && listener; }
};

/// The connections of one signal, shared with running emits and Connection handles: a signal
/// destroyed by one of its own handlers leaves the emit that runs it with valid slots.
class SignalCore {
public:
    std::vector<std::unique_ptr<SignalSlot>> slots;
    std::uint64_t nextId = 1;
    int emitting = 0;     ///< nesting depth of emits running now
    bool closed = false;  ///< the signal is gone
    bool holes = false;   ///< some slot ended; compacted once no emit runs

    /// Append a slot and return its id (compacts first when no emit runs).
    std::uint64_t Add(std::unique_ptr<SignalSlot> slot);
    /// End one connection.
    void Disconnect(std::uint64_t id);
    /// End every connection of a listener.
    void DisconnectListener(const Object* listener);
    /// End every connection.
    void DisconnectAll();
    /// True while the connection stands and the signal lives.
    bool Connected(std::uint64_t id) const;
    /// Connections that stand.
    int LiveCount() const;
    /// Drop ended slots, keeping order; deferred while an emit runs.
    void Compact();
    /// Close one emit (compacting after the outermost).
    void EndEmit();
    /// End the authored bindings.
    void ClearAuthored();
    /// Replace the authored bindings with copies of other's live ones.
    void CopyAuthoredFrom(const SignalCore& other);
    /// Move authored bindings to the listeners map gives (null: keep).
    void RemapAuthored(const std::function<Object*(Object*)>& map);
};

}  // namespace detail

/// A handle on one connection. Copyable; it does not keep the connection or the signal alive.
class Connection {
public:
    Connection() = default;
    /// End the connection; nothing happens when it ended already or its signal is gone.
    void Disconnect();
    /// True while the signal lives, the listener lives and the connection was not ended.
    bool Connected() const;

private:
    template <class...>
    friend class Signal;
    Connection(std::weak_ptr<detail::SignalCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    std::weak_ptr<detail::SignalCore> core_;
    std::uint64_t id_ = 0;
};

/// An event with arguments Args (none, or a record passed as const&, or a few values).
template <class... Args>
class Signal {
public:
    /// One authored binding: the listening component and the name of its handler.
    struct Binding {
        Ref<Component> target;  ///< the listening component
        std::string handler;    ///< the name its type registered
    };

    Signal() = default;
    ~Signal() { Close(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&& other) noexcept : core_(std::move(other.core_)) {}
    Signal& operator=(Signal&& other) noexcept {
        if (this != &other) {
            Close();
            core_ = std::move(other.core_);
        }
        return *this;
    }

    /// Connect a handler for as long as listener lives. A null listener connects nothing (an
    /// error is logged): every connection needs an object whose end ends it.
    Connection Connect(Object* listener, std::function<void(Args...)> handler) {
        const bool valid = listener != nullptr && handler != nullptr;
        auto slot = std::make_unique<Slot>();
        slot->listener.Reset(listener);
        slot->call = std::move(handler);
        return Add(std::move(slot), valid);
    }
    /// Connect a member function of the listener itself.
    template <class L>
    Connection Connect(L* listener, void (L::*handler)(Args...)) {
        static_assert(std::is_base_of_v<Object, L>, "listeners are engine objects");
        if (!listener) return Connect(static_cast<Object*>(nullptr), nullptr);
        return Connect(listener, std::function<void(Args...)>([listener, handler](Args... a) { (listener->*handler)(a...); }));
    }
    /// End every connection of one listener.
    void Disconnect(const Object* listener) {
        if (core_) core_->DisconnectListener(listener);
    }
    /// End every connection, authored bindings too.
    void DisconnectAll() {
        if (core_) core_->DisconnectAll();
    }

    /// Call every live connection, in the order connected.
    void Emit(Args... args) {
        if (!core_) return;
        std::shared_ptr<detail::SignalCore> core = core_;  // outlives this signal if a handler destroys it
        ++core->emitting;
        const size_t n = core->slots.size();
        for (size_t i = 0; i < n && !core->closed; ++i) {
            detail::SignalSlot* s = core->slots[i].get();  // the slot stays put; the vector may grow
            Object* listener = s->connected ? s->listener.Get() : nullptr;
            if (!listener) {
                core->holes = true;
                continue;
            }
            if (!s->authored) static_cast<Slot*>(s)->call(args...);
            else if (s->dropArgs) s->handler.Invoke<>(static_cast<Component*>(listener));
            else s->handler.Invoke<Args...>(static_cast<Component*>(listener), args...);
        }
        core->EndEmit();
    }

    /// Connections that still stand.
    int ConnectionCount() const { return core_ ? core_->LiveCount() : 0; }
    /// Slots held, ended ones not yet compacted included (tests of compaction).
    int SlotCount() const { return core_ ? static_cast<int>(core_->slots.size()) : 0; }

    // --- Authored bindings (template loading and cloning use these) ---

    /// Bind a registered handler of target. False (nothing bound) when the handler takes other
    /// arguments than this event gives; a handler without arguments serves any event.
    bool Bind(Component* target, std::string handlerName, const EventHandler& handler) {
        if (!target || !Accepts(handler)) return false;
        auto slot = std::make_unique<detail::SignalSlot>();
        slot->listener.Reset(target);
        slot->authored = true;
        slot->dropArgs = !handler.TakesExactly<Args...>();
        slot->handler = handler;
        slot->handlerName = std::move(handlerName);
        Add(std::move(slot), true);
        return true;
    }
    /// True when a handler can be bound to this event.
    static bool Accepts(const EventHandler& handler) {
        return handler.TakesExactly<Args...>() || handler.TakesNothing();
    }
    /// The authored bindings whose listener lives, in order.
    std::vector<Binding> Bindings() const {
        std::vector<Binding> out;
        if (core_)
            for (auto& s : core_->slots)
                if (s->authored && s->Live()) out.push_back({static_cast<Component*>(s->listener.Get()), s->handlerName});
        return out;
    }
    /// Drop the authored bindings; code connections stay.
    void ClearBindings() {
        if (core_) core_->ClearAuthored();
    }
    /// Replace the authored bindings with copies of other's (cloning copies data, not code connections).
    void CopyBindingsFrom(const Signal& other) {
        if (!other.core_) ClearBindings();
        else if (&other != this) Core().CopyAuthoredFrom(*other.core_);
    }
    /// Point authored bindings at other listeners: map returns the new one, or null to keep it.
    void RemapBindings(const std::function<Object*(Object*)>& map) {
        if (core_) core_->RemapAuthored(map);
    }

private:
    struct Slot : detail::SignalSlot {
        std::function<void(Args...)> call;
    };

    detail::SignalCore& Core() {
        if (!core_) core_ = std::make_shared<detail::SignalCore>();
        return *core_;
    }
    Connection Add(std::unique_ptr<detail::SignalSlot> slot, bool valid);
    void Close() {
        if (core_) core_->closed = true;
        core_.reset();
    }

    std::shared_ptr<detail::SignalCore> core_;
};

namespace detail {
/// Logs the refusal of a connection without a listener or handler.
void ReportRefusedConnection();
}  // namespace detail

template <class... Args>
Connection Signal<Args...>::Add(std::unique_ptr<detail::SignalSlot> slot, bool valid) {
    if (!valid) {
        detail::ReportRefusedConnection();
        return {};
    }
    detail::SignalCore& core = Core();
    const std::uint64_t id = core.Add(std::move(slot));
    return Connection(core_, id);
}

}  // namespace engine
