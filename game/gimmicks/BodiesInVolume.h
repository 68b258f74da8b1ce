#pragma once
// The rigid bodies whose solid colliders overlap a trigger volume, kept from the trigger's enter
// and exit messages. A body with several colliders inside counts once and leaves with its last
// collider; triggers of bodies (a character's tackle volume) are not counted.
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace game {

/// Bodies inside one volume, in the order they entered.
class BodiesInVolume {
public:
    /// One body inside.
    struct Entry {
        /// The body (absent once destroyed; skipped).
        engine::Ref<engine::Rigidbody> body;
        /// The first of its colliders that entered, to measure how deep the body is in.
        engine::Ref<engine::Collider> collider;
        /// Its colliders inside now.
        int colliders = 0;
        /// True for a character's body part (a ragdoll's limb rather than a loose object).
        bool character = false;
    };

    /// Counts other in; returns its body when that body has just come in, else null.
    engine::Rigidbody* Enter(engine::Collider& other);
    /// Counts other out; returns its body when that body has just left, else null.
    engine::Rigidbody* Exit(engine::Collider& other);
    /// Calls fn(entry, body) for every live dynamic body inside; drops destroyed ones.
    template <class F>
    void ForEach(F&& fn) {
        Compact();
        for (size_t i = 0; i < entries_.size(); ++i) {
            engine::Rigidbody* b = entries_[i].body.Get();
            if (b && !b->IsKinematic() && b->IsActiveAndEnabled()) fn(entries_[i], *b);
        }
    }
    /// Live bodies inside.
    int Count();
    /// Sum of the masses of the live dynamic bodies inside.
    float TotalMass();
    /// Whether body is inside.
    bool Contains(const engine::Rigidbody* body) const;
    /// Forget every body.
    void Clear() { entries_.clear(); }

private:
    void Compact();
    std::vector<Entry> entries_;
};

}  // namespace game
