/*
 * Maps type names to factories in one shared table, through which components are registered,
 * created and listed.
 */
#include "engine/core/TypeRegistry.h"

#include <map>

namespace engine {
namespace {
// Built on first use, so registering from another file's static initializer works. The transparent
// std::less<> lets a string_view be looked up without making a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
    return f;
}
}  // namespace

void ComponentRegistry::Register(std::string name, Factory factory) { Factories()[std::move(name)] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Factories().find(name) != Factories().end(); }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [n, f] : Factories()) names.push_back(n);
    return names;
}

}  // namespace engine
