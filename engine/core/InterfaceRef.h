#pragma once
// A weak handle on an interface of a component: the component's Ref plus the interface pointer.
// It reads as absent once the component is destroyed, like Ref, so code can hold "whoever hears
// my events" across frames without a raw pointer and a separate guard.
#include "engine/core/Component.h"

#include <cstddef>
#include <type_traits>

namespace engine {

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    /// A component that implements I.
    template <class C, class = std::enable_if_t<std::is_base_of_v<Component, C> && std::is_convertible_v<C*, I*>>>
    InterfaceRef(C* component) {
        if (component) {
            component_.Reset(component);
            interface_ = component;
        }
    }

    /// The component behind an interface pointer. Empty when the implementer is not a component:
    /// only components have handles, and a pointer that cannot notice its target's end is not kept.
    static InterfaceRef FromInterface(I* implementer) {
        static_assert(std::is_polymorphic_v<I>, "an interface held by handle has virtual members");
        InterfaceRef r;
        if (auto* c = dynamic_cast<Component*>(implementer)) {
            r.component_.Reset(c);
            r.interface_ = implementer;
        }
        return r;
    }
    /// The interface of a component, or empty when it does not implement I.
    static InterfaceRef FromComponent(Component* component) {
        InterfaceRef r;
        if (auto* i = dynamic_cast<I*>(component)) {
            r.component_.Reset(component);
            r.interface_ = i;
        }
        return r;
    }

    /// The interface, or null when none was set or its component was destroyed.
    I* Get() const { return component_ ? interface_ : nullptr; }
    I* operator->() const { return Get(); }
    I& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// The component that implements the interface, or null.
    Component* GetComponent() const { return component_.Get(); }
    /// True when a target was set, alive or not.
    bool WasSet() const { return component_.WasSet(); }
    void Reset() { *this = InterfaceRef(); }

    friend bool operator==(const InterfaceRef& a, const InterfaceRef& b) { return a.Get() == b.Get(); }
    friend bool operator==(const InterfaceRef& a, const I* b) { return a.Get() == b; }

private:
    Ref<Component> component_;
    I* interface_ = nullptr;
};

}  // namespace engine
