#pragma once
// A handler that a component type offers to authored event bindings. The type registers it beside
// its fields, by name:
//
//     void Reflect(FieldList& f) override { f("speed", speed); f.Handler("Open", &Door::Open); }
//
// A template then wires an event of another component to it by object path and handler name (see
// Signal.h). The handler is plain data (the member function and a typed call), so a binding holds
// a copy and calls it without allocating.
#include "engine/core/Component.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace engine {

class EventHandler {
public:
    EventHandler() = default;

    /// The handler for a member function of a component type (or of a base it derives from).
    template <class C, class... A>
    static EventHandler Of(void (C::*fn)(A...)) { return Make<C>(fn, &typeid(void(A...)), sizeof...(A) == 0, &Call<C, decltype(fn), A...>); }
    template <class C, class... A>
    static EventHandler Of(void (C::*fn)(A...) const) { return Make<C>(fn, &typeid(void(A...)), sizeof...(A) == 0, &Call<C, decltype(fn), A...>); }

    /// True for a handler made by Of.
    bool IsSet() const { return call_ != nullptr; }
    /// True when the handler takes exactly these arguments.
    template <class... A>
    bool TakesExactly() const { return call_ && *signature_ == typeid(void(A...)); }
    /// True when the handler takes no arguments (it serves any event, which then drops its own).
    bool TakesNothing() const { return call_ && takesNothing_; }

    /// Call the handler on its component with exactly the arguments it takes (TakesExactly<A...>).
    template <class... A>
    void Invoke(Component* self, A... a) const { reinterpret_cast<Thunk<A...>>(call_)(storage_, self, a...); }

private:
    template <class... A>
    using Thunk = void (*)(const void*, Component*, A...);
    using Erased = void (*)();
    // Large enough for a member function pointer of any single-inheritance or multiple-inheritance class.
    static constexpr std::size_t kStorage = 2 * sizeof(void*);

    template <class C, class F, class... A>
    static void Call(const void* storage, Component* self, A... a) {
        F fn;
        std::memcpy(&fn, storage, sizeof fn);
        C* target;
        if constexpr (std::is_base_of_v<Component, C>) target = static_cast<C*>(self);
        else target = dynamic_cast<C*>(self);
        (target->*fn)(a...);
    }
    template <class C, class F, class T>
    static EventHandler Make(F fn, const std::type_info* signature, bool takesNothing, T thunk) {
        static_assert(sizeof(F) <= kStorage, "member function pointer larger than expected");
        static_assert(std::is_polymorphic_v<C> || std::is_base_of_v<Component, C>,
                      "handlers belong to component types");
        EventHandler h;
        std::memcpy(h.storage_, &fn, sizeof fn);
        h.signature_ = signature;
        h.takesNothing_ = takesNothing;
        h.call_ = reinterpret_cast<Erased>(thunk);
        return h;
    }

    alignas(void*) unsigned char storage_[kStorage] = {};
    const std::type_info* signature_ = nullptr;
    Erased call_ = nullptr;
    bool takesNothing_ = false;
};

}  // namespace engine
