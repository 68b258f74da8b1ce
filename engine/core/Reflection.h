#pragma once
// Reflection of authored fields. Every component type and authored record lists its fields once:
//
//     void Reflect(FieldList& f) override { Base::Reflect(f); f("mass", mass); f("drag", drag); }
//
// (records use `template <class F> void Reflect(F& f)`). That one list drives loading from JSON,
// cloning (copy plus remapping of references into the cloned tree) and the debug dump. A component
// type registers the handlers that authored event bindings may call in the same function:
// `f.Handler("Open", &Door::Open)`.
//
// FieldList.h is the light part (FieldList, FieldOps, ReadContext) for headers that only declare
// fields; this header adds the field traits and the JSON reading that Reflect bodies instantiate.
#include "engine/core/EventHandler.h"
#include "engine/core/FieldList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {

const char* JsonTypeName(const Json& j);

template <class T> using HasReflect = decltype(std::declval<T&>().Reflect(std::declval<FieldList&>()));
template <class T, class = void> struct IsRecord : std::false_type {};
template <class T> struct IsRecord<T, std::void_t<HasReflect<T>>> : std::bool_constant<!std::is_base_of_v<Object, T>> {};

/// Read every member of obj into the fields, failing on members that no field has.
void ReadFields(const FieldList& fields, const Json& obj, ReadContext& ctx, const char* what);
Json WriteFields(const FieldList& fields, const WriteContext& ctx);

/// Path of target from root ("" for root itself, "A/B"), or empty optional when outside it.
bool PathFromRoot(const GameObject* root, const GameObject* target, std::string& outPath);

/// The first component of g with a handler called name that accepts(handler); returns the
/// problem ("" when found) for a load message.
std::string FindHandler(const GameObject& g, std::string_view name, bool (*accepts)(const EventHandler&),
                        Component*& outComponent, EventHandler& outHandler);

/// Reads an event's authored bindings (an array of {"target": path, "handler": name}, or null)
/// and records each as a reference that bind settles once the tree exists.
void ReadBindings(const Json& j, ReadContext& c,
                  const std::function<std::string(GameObject*, const std::string& handler)>& bind);
/// Writes bindings for the debug dump.
Json WriteBindings(const std::vector<std::pair<const Component*, std::string>>& bindings, const WriteContext& w);

}  // namespace detail

template <class T>
struct TrivialFieldTraits {
    static void Copy(void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); }
    static void Remap(void*, const RemapTable&) {}
};

template <>
struct FieldTraits<bool> : TrivialFieldTraits<bool> {
    static void Read(bool& v, const Json& j, ReadContext& c) {
        if (!j.is_boolean()) c.Fail(std::string("expected true or false, got ") + detail::JsonTypeName(j));
        v = j.get<bool>();
    }
    static Json Write(const bool& v, const WriteContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : TrivialFieldTraits<T> {
    static void Read(T& v, const Json& j, ReadContext& c) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            if (j.is_number_unsigned()) {
                auto u = j.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) c.Fail("integer out of range");
                v = static_cast<T>(u);
                return;
            }
            auto i = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0) c.Fail("integer out of range");
                if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) c.Fail("integer out of range");
            } else {
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    c.Fail("integer out of range");
            }
            v = static_cast<T>(i);
            return;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::floor(d) != d) c.Fail("expected an integer, got a fractional number");
            if (d < static_cast<double>(std::numeric_limits<T>::min()) || d > static_cast<double>(std::numeric_limits<T>::max()))
                c.Fail("integer out of range");
            v = static_cast<T>(d);
            return;
        }
        c.Fail(std::string("expected an integer, got ") + detail::JsonTypeName(j));
    }
    static Json Write(const T& v, const WriteContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : TrivialFieldTraits<T> {
    static void Read(T& v, const Json& j, ReadContext& c) {
        if (!j.is_number()) c.Fail(std::string("expected a number, got ") + detail::JsonTypeName(j));
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            c.Fail("number out of range");
        v = static_cast<T>(d);
    }
    static Json Write(const T& v, const WriteContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> : TrivialFieldTraits<T> {
    using U = std::underlying_type_t<T>;
    static void Read(T& v, const Json& j, ReadContext& c) {
        U u{};
        FieldTraits<U>::Read(u, j, c);
        v = static_cast<T>(u);
    }
    static Json Write(const T& v, const WriteContext&) { return static_cast<U>(v); }
};

template <>
struct FieldTraits<std::string> : TrivialFieldTraits<std::string> {
    static void Read(std::string& v, const Json& j, ReadContext& c) {
        if (!j.is_string()) c.Fail(std::string("expected a string, got ") + detail::JsonTypeName(j));
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v, const WriteContext&) { return v; }
};

namespace detail {
void ReadFloats(float* out, int n, const Json& j, ReadContext& c);
}

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> : TrivialFieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(V& v, const Json& j, ReadContext& c) { detail::ReadFloats(&v[0], N, j, c); }
    static Json Write(const V& v, const WriteContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

/// Rotations: [x, y, z] Euler degrees (applied z, x, y) or [x, y, z, w] quaternion.
template <>
struct FieldTraits<Quat> : TrivialFieldTraits<Quat> {
    static void Read(Quat& v, const Json& j, ReadContext& c);
    static Json Write(const Quat& v, const WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(std::vector<T>& v, const Json& j, ReadContext& c) {
        if (!j.is_array()) c.Fail(std::string("expected an array, got ") + detail::JsonTypeName(j));
        // Sized first, so that references recorded for elements stay valid while the rest is read.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(c, std::to_string(i));
            FieldTraits<T>::Read(v[i], j[i], c);
        }
    }
    static Json Write(const std::vector<T>& v, const WriteContext& w) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldTraits<T>::Write(e, w));
        return a;
    }
    static void Copy(void* d, const void* s) { *static_cast<std::vector<T>*>(d) = *static_cast<const std::vector<T>*>(s); }
    static void Remap(void* f, const RemapTable& t) {
        for (auto& e : *static_cast<std::vector<T>*>(f)) FieldTraits<T>::Remap(&e, t);
    }
};

/// String-keyed maps: a JSON object.
template <class T>
struct FieldTraits<std::map<std::string, T>> {
    using M = std::map<std::string, T>;
    static void Read(M& v, const Json& j, ReadContext& c) {
        if (!j.is_object()) c.Fail(std::string("expected an object, got ") + detail::JsonTypeName(j));
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(c, it.key());
            FieldTraits<T>::Read(v[it.key()], it.value(), c);
        }
    }
    static Json Write(const M& v, const WriteContext& w) {
        Json o = Json::object();
        for (auto& [k, e] : v) o[k] = FieldTraits<T>::Write(e, w);
        return o;
    }
    static void Copy(void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); }
    static void Remap(void* f, const RemapTable& t) {
        for (auto& [k, e] : *static_cast<M*>(f)) FieldTraits<T>::Remap(&e, t);
    }
};

/// Nested records: any non-object type with a Reflect member.
template <class T>
struct FieldTraits<T, std::enable_if_t<detail::IsRecord<T>::value>> {
    static void Read(T& v, const Json& j, ReadContext& c) {
        FieldList f;
        v.Reflect(f);
        detail::ReadFields(f, j, c, "record");
    }
    static Json Write(const T& v, const WriteContext& w) {
        FieldList f;
        const_cast<T&>(v).Reflect(f);
        return detail::WriteFields(f, w);
    }
    static void Copy(void* d, const void* s) {
        if constexpr (std::is_copy_assignable_v<T>) {
            *static_cast<T*>(d) = *static_cast<const T*>(s);
        } else {
            FieldList fd, fs;
            static_cast<T*>(d)->Reflect(fd);
            const_cast<T*>(static_cast<const T*>(s))->Reflect(fs);
            for (size_t i = 0; i < fd.Entries().size(); ++i)
                fd.Entries()[i].ops->copy(fd.Entries()[i].field, fs.Entries()[i].field);
        }
    }
    static void Remap(void* p, const RemapTable& t) {
        FieldList f;
        static_cast<T*>(p)->Reflect(f);
        for (auto& e : f.Entries()) e.ops->remap(e.field, t);
    }
};

/// References to objects of the same tree: a path from the template root, or null.
template <class T>
struct FieldTraits<Ref<T>> {
    static_assert(std::is_base_of_v<GameObject, T> || std::is_base_of_v<Component, T>,
                  "references in authored data name game objects or components");
    static void Read(Ref<T>& v, const Json& j, ReadContext& c) {
        v.Reset();
        if (j.is_null()) return;
        if (!j.is_string()) c.Fail(std::string("expected a reference path or null, got ") + detail::JsonTypeName(j));
        Ref<T>* field = &v;
        std::string path = j.get<std::string>();
        c.AddPendingRef({path, c.Where(),
                         [field, path](GameObject* go) -> std::string {
                             if constexpr (std::is_same_v<T, GameObject>) {
                                 field->Reset(go);
                                 return {};
                             } else {
                                 T* comp = go->GetComponent<T>();
                                 field->Reset(comp);
                                 if (comp) return {};
                                 return "the object at \"" + path + "\" lacks the referenced component";
                             }
                         },
                         {}});
    }
    static Json Write(const Ref<T>& v, const WriteContext& w) {
        T* t = v.Get();
        if (!t) return nullptr;
        const GameObject* go;
        if constexpr (std::is_same_v<T, GameObject>) go = t;
        else go = t->GetGameObject();
        std::string path;
        if (detail::PathFromRoot(w.root, go, path)) return path;
        return "#" + std::to_string(t->GetInstanceID());
    }
    static void Copy(void* d, const void* s) { *static_cast<Ref<T>*>(d) = *static_cast<const Ref<T>*>(s); }
    static void Remap(void* f, const RemapTable& table) {
        auto& ref = *static_cast<Ref<T>*>(f);
        T* t = ref.Get();
        if (!t) return;
        auto it = table.find(static_cast<const Object*>(t));
        if (it != table.end()) ref.Reset(dynamic_cast<T*>(it->second));
    }
};

/// Events: their authored bindings, an array of {"target": path from the template root,
/// "handler": name of a handler that the target's component type registered}, or null.
template <class... A>
struct FieldTraits<Signal<A...>> {
    using S = Signal<A...>;
    static void Read(S& v, const Json& j, ReadContext& c) {
        v.ClearBindings();
        S* field = &v;
        detail::ReadBindings(j, c, [field](GameObject* go, const std::string& name) -> std::string {
            Component* target = nullptr;
            EventHandler handler;
            std::string problem = detail::FindHandler(*go, name, &S::Accepts, target, handler);
            if (problem.empty()) field->Bind(target, name, handler);
            return problem;
        });
    }
    static Json Write(const S& v, const WriteContext& w) {
        std::vector<std::pair<const Component*, std::string>> out;
        for (auto& b : v.Bindings()) out.emplace_back(b.target.Get(), b.handler);
        return detail::WriteBindings(out, w);
    }
    static void Copy(void* d, const void* s) { static_cast<S*>(d)->CopyBindingsFrom(*static_cast<const S*>(s)); }
    static void Remap(void* f, const RemapTable& table) {
        static_cast<S*>(f)->RemapBindings([&table](Object* o) -> Object* {
            auto it = table.find(o);
            return it == table.end() ? nullptr : it->second;
        });
    }
};

/// Bind a handler of target (found by name on its components) to an event from code, as a
/// template would. False, with nothing bound, when no component there has a fitting handler.
template <class... A>
bool BindHandler(Signal<A...>& event, GameObject& target, std::string_view handlerName) {
    Component* c = nullptr;
    EventHandler h;
    if (!detail::FindHandler(target, handlerName, &Signal<A...>::Accepts, c, h).empty()) return false;
    return event.Bind(c, std::string(handlerName), h);
}

template <class T>
const FieldOps* OpsFor() {
    using Tr = FieldTraits<T>;
    static const FieldOps ops{
        [](void* f, const Json& j, ReadContext& c) { Tr::Read(*static_cast<T*>(f), j, c); },
        [](const void* f, const WriteContext& w) -> Json { return Tr::Write(*static_cast<const T*>(f), w); },
        &Tr::Copy,
        &Tr::Remap,
    };
    return &ops;
}

/// Read an authored record (or any reflected object) from a JSON object. Throws LoadError.
template <class T>
void ReadRecord(T& record, const Json& j, ReadContext& ctx) {
    FieldList f;
    record.Reflect(f);
    detail::ReadFields(f, j, ctx, "record");
}

/// Dump a reflected object's fields as JSON.
template <class T>
Json WriteRecord(const T& record, const WriteContext& ctx = {}) {
    FieldList f;
    const_cast<T&>(record).Reflect(f);
    return detail::WriteFields(f, ctx);
}

}  // namespace engine
