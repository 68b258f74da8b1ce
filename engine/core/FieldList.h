#pragma once
// The field list of reflection without the JSON reading: what a header needs to declare a type's
// authored fields and handlers. It names the JSON type through the library's forward header only,
// so that such a header does not parse the JSON library (Reflection.h has the reading).
#include "engine/core/EventHandler.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Object;

using Json = nlohmann::json;

/// Thrown inside loaders only; caught at the asset boundary and turned into one logged error.
struct LoadError : std::runtime_error {
    LoadError(const std::string& where, const std::string& problem)
        : std::runtime_error(problem), where(where) {}
    std::string where;  ///< JSON pointer of the offending value ("/components/2/mass")
};

/// State of one JSON read: the place being read (for messages) and references to settle later.
class ReadContext {
public:
    /// The JSON pointer of the value being read.
    const std::string& Where() const { return where_; }
    /// Enter a member or element for the duration of the returned guard.
    struct Scope {
        Scope(ReadContext& c, const std::string& key) : c_(c), size_(c.where_.size()) { c.where_ += "/" + key; }
        ~Scope() { c_.where_.resize(size_); }
        ReadContext& c_;
        size_t size_;
    };
    [[noreturn]] void Fail(const std::string& problem) const { throw LoadError(where_.empty() ? "/" : where_, problem); }

    /// A reference to an object of the tree being built, by path from its root ("Hips/ThighL").
    /// Settled once the tree exists; a path that names nothing fails the load at where.
    struct PendingRef {
        std::string path;
        std::string where;
        /// Settles the reference on the object found; returns the problem, or "" when it is settled.
        std::function<std::string(GameObject*)> assign;
        /// Where a problem that assign returns is reported (where when empty).
        std::string problemWhere;
    };
    void AddPendingRef(PendingRef ref) {
        if (!allowRefs) Fail("object references are only allowed in templates");
        pending.push_back(std::move(ref));
    }
    std::vector<PendingRef> pending;
    bool allowRefs = false;

private:
    std::string where_;
};

/// State of a JSON write (debug dump): references are written as paths from this root.
struct WriteContext {
    const GameObject* root = nullptr;
};

/// Maps each object of a cloned tree to its clone.
using RemapTable = std::map<const void*, Object*>;

/// Type-erased operations on one field type.
struct FieldOps {
    void (*read)(void* field, const Json& j, ReadContext& ctx);
    Json (*write)(const void* field, const WriteContext& ctx);
    void (*copy)(void* dst, const void* src);
    void (*remap)(void* field, const RemapTable& table);
};

/// The primary template is left undefined: a field type without traits fails to compile.
template <class T, class Enable = void>
struct FieldTraits;

/// The operations of a field type. Defined in Reflection.h: a Reflect body that lists fields
/// instantiates it, so it lives in a .cpp that includes Reflection.h.
template <class T>
const FieldOps* OpsFor();

/// The list of authored fields of one object, in declaration order.
class FieldList {
public:
    struct Entry {
        const char* name;
        void* field;
        const FieldOps* ops;
    };
    /// A handler that authored event bindings can call by name.
    struct HandlerEntry {
        const char* name;
        EventHandler handler;
    };
    template <class T>
    void operator()(const char* name, T& field) { entries_.push_back({name, &field, OpsFor<T>()}); }
    /// Register a member function as the handler called name: f.Handler("Open", &Door::Open).
    template <class Fn>
    void Handler(const char* name, Fn fn) { handlers_.push_back({name, EventHandler::Of(fn)}); }

    const std::vector<Entry>& Entries() const { return entries_; }
    const Entry* Find(std::string_view name) const {
        for (auto& e : entries_)
            if (name == e.name) return &e;
        return nullptr;
    }
    /// The registered handlers, in registration order.
    const std::vector<HandlerEntry>& Handlers() const { return handlers_; }

private:
    std::vector<Entry> entries_;
    std::vector<HandlerEntry> handlers_;
};

}  // namespace engine
