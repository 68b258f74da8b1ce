#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

using Slot = object_detail::HandleSlot;

// Main-thread only, like every object operation. Slot 0 stays empty: index 0 means "none".
struct HandleTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<std::uint32_t> freeList;
    int live = 0;
    int nextInstanceId = 1;
};

HandleTable& Table() {
    // Never destroyed: objects held by other statics (the resource cache) die after it otherwise.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

struct HandleTableAccess {
    static void Publish(const HandleTable& t) {
        Object::slots_ = t.slots.data();
        Object::slotCount_ = static_cast<std::uint32_t>(t.slots.size());
    }
};

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : name_(std::move(name)) {
    auto& t = Table();
    instanceId_ = t.nextInstanceId++;
    if (!t.freeList.empty()) {
        index_ = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        HandleTableAccess::Publish(t);
    }
    t.slots[index_].object = this;
    generation_ = t.slots[index_].generation;
    ++t.live;
}

Object::~Object() {
    auto& t = Table();
    Slot& s = t.slots[index_];
    s.object = nullptr;
    ++s.generation;  // every Ref to this object now reads as absent
    t.freeList.push_back(index_);
    --t.live;
}

Object* Object::Resolve(std::uint32_t index, std::uint32_t generation) {
    return IsAlive(index, generation) ? Table().slots[index].object : nullptr;
}

int Object::LiveCount() { return Table().live; }

}  // namespace engine
