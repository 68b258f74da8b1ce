#pragma once
// Base of every engine object (game objects, components, resources) and the weak handle Ref<T>.
// Each live object owns a slot in one table: an index plus a generation. A Ref keeps both and
// reads as absent once the slot's generation moves on, so it can be held anywhere and never dangles.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <string>

namespace engine {

class Object;

namespace object_detail {
/// One entry of the handle table: the live object of the slot (null when free) and its generation.
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
}  // namespace object_detail

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique id of this object for the whole run (never reused).
    int GetInstanceID() const { return instanceId_; }
    /// Name of the object.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// Slot of this object in the handle table (for Ref).
    std::uint32_t HandleIndex() const { return index_; }
    std::uint32_t HandleGeneration() const { return generation_; }

    /// True when the slot (index, generation) still names a live object. Inline: every Ref read
    /// asks it, several hundred times per ragdoll and physics step.
    static bool IsAlive(std::uint32_t index, std::uint32_t generation) {
        return index != 0 && index < slotCount_ && slots_[index].generation == generation &&
               slots_[index].object != nullptr;
    }
    /// The live object of a slot, or null.
    static Object* Resolve(std::uint32_t index, std::uint32_t generation);
    /// Number of live objects (tests and leak checks).
    static int LiveCount();

protected:
    Object();
    explicit Object(std::string name);

private:
    friend struct HandleTableAccess;
    // The handle table's slots as they are now; Object.cpp keeps them current as the table grows.
    static inline const object_detail::HandleSlot* slots_ = nullptr;
    static inline std::uint32_t slotCount_ = 0;

    std::string name_;
    int instanceId_ = 0;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

/// Weak handle to an engine object. Compares by target; absent once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { Reset(other.Get()); }

    /// The target, or null when none was set or it was destroyed.
    T* Get() const { return ptr_ && Object::IsAlive(index_, generation_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// True when a target was set, alive or not (a Ref that was never set is not "destroyed").
    bool WasSet() const { return ptr_ != nullptr; }
    void Reset(T* target = nullptr) {
        ptr_ = target;
        index_ = target ? static_cast<const Object*>(target)->HandleIndex() : 0;
        generation_ = target ? static_cast<const Object*>(target)->HandleGeneration() : 0;
    }
    /// The object as the base type, alive or not; only for remapping tables, never dereference.
    const void* Key() const { return ptr_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
