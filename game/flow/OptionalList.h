#pragma once
// An authored list that an asset may leave out. Null is what an exporter writes for a list it has
// not got, so null reads like a missing key: as the empty list, not as an error that costs the
// whole asset.
#include "engine/core/Reflection.h"

#include <vector>

namespace game {

/// A list field that may be absent: a missing key and null both give the empty list.
template <class T>
struct OptionalList {
    /// The elements; empty when the asset left the list out.
    std::vector<T> items;
};

}  // namespace game

namespace engine {

/// An optional list reads null as empty and anything else as a plain list.
template <class T>
struct FieldTraits<game::OptionalList<T>> {
    using List = game::OptionalList<T>;
    using Items = FieldTraits<std::vector<T>>;
    static void Read(List& v, const Json& j, ReadContext& c) {
        if (j.is_null()) {
            v.items.clear();
            return;
        }
        Items::Read(v.items, j, c);
    }
    static Json Write(const List& v, const WriteContext& w) { return Items::Write(v.items, w); }
    static void Copy(void* d, const void* s) { *static_cast<List*>(d) = *static_cast<const List*>(s); }
    static void Remap(void* f, const RemapTable& t) { Items::Remap(&static_cast<List*>(f)->items, t); }
};

}  // namespace engine
