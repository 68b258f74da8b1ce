#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

struct Settings {
    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    std::array<std::uint32_t, 32> ignoreMatrix{};  // bit b of row a: layers a and b pass through
};

Settings& S() {
    static Settings s;
    return s;
}

bool Triggers(Physics::QueryTriggerInteraction q) {
    return q == Physics::QueryTriggerInteraction::UseGlobal ? S().queriesHitTriggers
                                                            : q == Physics::QueryTriggerInteraction::Collide;
}

bool ValidLayer(int l) { return l >= 0 && l < 32; }

}  // namespace

namespace physics_detail {
bool LayersCollide(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return !((S().ignoreMatrix[size_t(a)] >> unsigned(b)) & 1u);
}
}  // namespace physics_detail

Vec3 CurrentGravity() { return S().gravity; }

Vec3 Physics::Gravity() { return S().gravity; }

void Physics::SetGravity(const Vec3& g) {
    if (!math::IsFinite(g)) {
        Log::Error("Physics.gravity: a non-finite gravity was refused");
        return;
    }
    S().gravity = g;
}

bool Physics::QueriesHitTriggers() { return S().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { S().queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::ErrorF("Physics.IgnoreLayerCollision: layers must be 0..31, got {} and {}", a, b);
        return;
    }
    auto& m = S().ignoreMatrix;
    if (ignore) {
        m[size_t(a)] |= 1u << unsigned(b);
        m[size_t(b)] |= 1u << unsigned(a);
    } else {
        m[size_t(a)] &= ~(1u << unsigned(b));
        m[size_t(b)] &= ~(1u << unsigned(a));
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !physics_detail::LayersCollide(a, b); }

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto drop = [](Collider& c, const Collider* other) {
        auto& v = c.ignored_;
        for (auto it = v.begin(); it != v.end();)
            it = (!*it || it->Get() == other) ? v.erase(it) : it + 1;  // dead ones go too
    };
    drop(a, &b);
    drop(b, &a);
    if (ignore && &a != &b) a.ignored_.emplace_back(&b);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    for (auto& r : a.ignored_)
        if (r.Get() == &b) return true;
    for (auto& r : b.ignored_)
        if (r.Get() == &a) return true;
    return false;
}

void Physics::ResetSettings() { S() = Settings{}; }

PhysicsWorld* Physics::ActiveWorld() { return PhysicsWorld::Of(Scene::Active()); }

void Physics::Simulate(float dt) {
    if (PhysicsWorld* w = ActiveWorld()) w->Simulate(dt);
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results, float maxDistance,
                             unsigned layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, Triggers(triggers)) : 0;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& outHit, float maxDistance,
                      unsigned layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit[1];
    if (RaycastNonAlloc(origin, direction, hit, maxDistance, layerMask, triggers) == 0) return false;
    outHit = hit[0];
    return true;
}

int Physics::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> results,
                                float maxDistance, unsigned layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->SphereCastNonAlloc(origin, radius, direction, results, maxDistance, layerMask, Triggers(triggers)) : 0;
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, unsigned layerMask,
                                   QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapSphereNonAlloc(center, radius, results, layerMask, Triggers(triggers)) : 0;
}

}  // namespace engine
