#pragma once
// Component types by name: data files and "add a component by name" both create through it.
#include "engine/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    /// Register T under its ZB_COMPONENT name. Registering a name again replaces its factory.
    template <class T>
    static void Register() { Register(T::StaticTypeName, [] { return std::make_unique<T>(); }); }
    static void Register(std::string name, Factory factory);
    /// A new component of the named type, or null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    /// Registered names, sorted.
    static std::vector<std::string> Names();
};

}  // namespace engine
