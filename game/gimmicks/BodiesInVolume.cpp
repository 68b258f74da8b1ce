/*
 * Turns collider enter and exit events into one entry per rigid body, counting colliders so that
 * just the first arrival and the last departure are reported. Each counted Enter needs its
 * matching Exit, or the count stays off. Entries of destroyed bodies linger until Compact, which
 * Count and ForEach run first.
 */
#include "game/gimmicks/BodiesInVolume.h"

#include "engine/core/GameObject.h"
#include "game/ragdoll/ManPart.h"

#include <algorithm>

namespace game {

engine::Rigidbody* BodiesInVolume::Enter(engine::Collider& other) {
    if (other.IsTrigger()) return nullptr;
    engine::Rigidbody* body = other.AttachedRigidbody();
    if (!body) return nullptr;
    for (Entry& e : entries_)
        if (e.body.Get() == body) {
            ++e.colliders;
            // The remembered collider may have left or been destroyed while others stayed inside,
            // so the newcomer takes its place.
            if (!e.collider) e.collider = &other;
            return nullptr;
        }
    const bool character = body->GetGameObject()->GetComponent<ManPart>() != nullptr;
    entries_.push_back({body, &other, 1, character});
    return body;
}

engine::Rigidbody* BodiesInVolume::Exit(engine::Collider& other) {
    if (other.IsTrigger()) return nullptr;
    engine::Rigidbody* body = other.AttachedRigidbody();
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // A collider leaving with its body already gone still ends its own entry.
        if (body ? e.body.Get() != body : e.collider.Get() != &other) continue;
        // With two colliders inside, the first exit leaves 1 and returns null; the second reaches
        // 0, removes the entry and returns the body.
        if (--e.colliders > 0) {
            if (e.collider.Get() == &other) e.collider.Reset();
            return nullptr;
        }
        entries_.erase(entries_.begin() + std::ptrdiff_t(i));
        return body;
    }
    return nullptr;
}

int BodiesInVolume::Count() {
    Compact();
    return static_cast<int>(entries_.size());
}

float BodiesInVolume::TotalMass() {
    float sum = 0;
    ForEach([&](const Entry&, engine::Rigidbody& b) { sum += b.Mass(); });
    return sum;
}

bool BodiesInVolume::Contains(const engine::Rigidbody* body) const {
    // The null test comes first because a destroyed body's entry also yields null and would match.
    return body && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.body.Get() == body; });
}

void BodiesInVolume::Compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.body; }),
                   entries_.end());
}

}  // namespace game
