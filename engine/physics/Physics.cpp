/*
 * Passes game code's ray, sphere-cast and overlap queries on to the active scene's world, and
 * edits the pairs of colliders set to ignore each other. Each query looks the world up anew and
 * returns 0 or false without one; Raycast goes through RaycastNonAlloc. The ignored pairs live in
 * the colliders themselves, so changing or reading them needs no active scene.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Scene.h"

namespace engine {

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto drop = [](Collider& c, const Collider* other) {
        auto& v = c.ignored_;
        for (auto it = v.begin(); it != v.end();)
            it = (!*it || it->Get() == other) ? v.erase(it) : it + 1;  // dead ones go too
    };
    // Clearing both sides first keeps a pair in one list at most: after (a, b) and then (b, a),
    // only b holds it. With ignore false this is the whole removal.
    drop(a, &b);
    drop(b, &a);
    if (ignore && &a != &b) a.ignored_.emplace_back(&b);
    // Their broadphase pairs are filtered again before the next step.
    for (Collider* c : {&a, &b})
        if (c->rec_) {
            c->rec_->refilter = true;
            // Tells of this collider's own list only: b's flag can be false while a holds the
            // pair.
            c->rec_->ignores = !c->ignored_.empty();
        }
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    for (auto& r : a.ignored_)
        if (r.Get() == &b) return true;
    // The pair is stored on whichever collider was passed first, so a miss in a's list settles
    // nothing.
    for (auto& r : b.ignored_)
        if (r.Get() == &a) return true;
    return false;
}

PhysicsWorld* Physics::ActiveWorld() {
    Scene* s = Scene::Active();
    return s ? &PhysicsWorld::Of(*s) : nullptr;
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results, float maxDistance,
                             unsigned layerMask, QueryTriggerInteraction triggers, const Transform* ignoreRoot) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, triggers, ignoreRoot) : 0;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& outHit, float maxDistance,
                      unsigned layerMask, QueryTriggerInteraction triggers, const Transform* ignoreRoot) {
    // Room for one is enough because hits come nearest first; on a miss outHit keeps its old
    // value.
    RaycastHit hit[1];
    if (RaycastNonAlloc(origin, direction, hit, maxDistance, layerMask, triggers, ignoreRoot) == 0) return false;
    outHit = hit[0];
    return true;
}

int Physics::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> results,
                                float maxDistance, unsigned layerMask, QueryTriggerInteraction triggers,
                                const Transform* ignoreRoot) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->SphereCastNonAlloc(origin, radius, direction, results, maxDistance, layerMask, triggers, ignoreRoot) : 0;
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, unsigned layerMask,
                                   QueryTriggerInteraction triggers, const Transform* ignoreRoot) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapSphereNonAlloc(center, radius, results, layerMask, triggers, ignoreRoot) : 0;
}

}  // namespace engine
