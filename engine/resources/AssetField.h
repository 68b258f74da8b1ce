#pragma once
// Fields that hold other assets (a material, a clip, a table): written in data as the asset's path.
// A Reflect body with such a field includes this header beside Reflection.h.
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"
#include "engine/resources/Resources.h"

#include <memory>
#include <string>
#include <type_traits>

namespace engine {

/// References to other assets inside authored data: the asset's path, or null.
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Resource, T>>> {
    static void Read(std::shared_ptr<T>& v, const Json& j, ReadContext& c) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) c.Fail(std::string("expected an asset path or null, got ") + detail::JsonTypeName(j));
        v = Resources::Load<T>(j.get<std::string>());
        if (!v) c.Fail("the asset \"" + j.get<std::string>() + "\" is missing or broken");
    }
    static Json Write(const std::shared_ptr<T>& v, const WriteContext&) {
        if (!v) return nullptr;
        return v->Path();
    }
    static void Copy(void* d, const void* s) { *static_cast<std::shared_ptr<T>*>(d) = *static_cast<const std::shared_ptr<T>*>(s); }
    static void Remap(void*, const RemapTable&) {}
};

}  // namespace engine
