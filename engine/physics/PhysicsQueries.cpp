// Ray casts, sphere casts and sphere overlaps into caller-owned buffers.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace engine {
using namespace physics_detail;

Rigidbody* RaycastHit::GetRigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }

namespace physics_detail {

bool IsAtOrBelow(const Transform* t, const Transform* root) {
    for (; t; t = t->Parent())
        if (t == root) return true;
    return false;
}

bool QueryAccepts(const ColliderRec* c, const QuerySpec& q) {
    if (!c || c->broken) return false;
    if (c->trigger && !q.triggers) return false;
    // The hierarchy first: a caster leaving itself out (a character's ground cast from inside its
    // own body and tackle trigger) has those poses at hand, not the objects that hold the layers.
    if (q.ignoreRoot && IsAtOrBelow(c->collider->GetTransform(), q.ignoreRoot)) return false;
    const int layer = c->collider->GetGameObject()->Layer();
    return (q.mask >> unsigned(layer)) & 1u;
}

}  // namespace physics_detail

namespace {

// Object-level test: a body passes unless it is left out whole, and its parts are tested per hit.
bool ObjectMayPass(const btCollisionObject* o, const QuerySpec& q) {
    auto* rec = static_cast<ObjectRec*>(o->getUserPointer());
    if (!rec) return false;
    if (rec->kind == ObjectRec::Kind::Body)
        return !q.ignoreRoot || !IsAtOrBelow(rec->body->rb->GetTransform(), q.ignoreRoot);
    return QueryAccepts(rec->single, q);
}

// Distance from origin along unit dir to where it leaves the world's box (plus a margin), so
// that an unlimited cast stays precise.
float DistanceToLeaveWorld(WorldImpl& w, const btVector3& origin, const btVector3& dir) {
    btVector3 mn, mx;
    w.broadphase->getBroadphaseAabb(mn, mx);
    float best = 0;
    for (int i = 0; i < 3; ++i) {
        float far = std::max(std::fabs(float(mn[i] - origin[i])), std::fabs(float(mx[i] - origin[i])));
        best = std::max(best, far);
    }
    (void)dir;
    return best * 1.7320508f + 1.0f;  // the box's diagonal from the origin covers every direction
}

void SortAndCopy(std::vector<RaycastHit>& hits, std::span<RaycastHit> results, int& outCount) {
    // One hit per collider, so distance then instance id is a total order: an unstable sort gives
    // the same result, without the temporary buffer a stable sort allocates on every call.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    size_t n = std::min(hits.size(), results.size());
    std::copy(hits.begin(), hits.begin() + long(n), results.begin());
    outCount = int(n);
}

void KeepNearest(std::vector<RaycastHit>& hits, const RaycastHit& h) {
    for (auto& e : hits)
        if (e.collider == h.collider) {
            if (h.distance < e.distance) e = h;
            return;
        }
    hits.push_back(h);
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
    QuerySpec q;
    float length;
    std::vector<RaycastHit>* hits;
    btVector3 from, to;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), q);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        auto* rec = static_cast<ObjectRec*>(r.m_collisionObject->getUserPointer());
        int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = rec->kind == ObjectRec::Kind::Body ? ColliderOfPart(r.m_collisionObject, part) : rec->single;
        if (!QueryAccepts(c, q)) return m_closestHitFraction;
        RaycastHit h;
        h.collider = c->collider;
        h.distance = float(r.m_hitFraction) * length;
        h.point = FromBt(from.lerp(to, r.m_hitFraction));
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = FromBt(n.length2() > 0 ? n.normalized() : n);
        h.triangleIndex = c->build.concave ? part : -1;
        KeepNearest(*hits, h);
        return m_closestHitFraction;  // unchanged: every hit along the ray
    }
};

bool Listed(const std::vector<ColliderRec*>& list, const ColliderRec* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    QuerySpec q;
    float length;
    std::vector<RaycastHit>* hits;
    // Colliders already reported at distance 0: sweeping from inside them costs a penetration
    // test per object and could only give a farther hit, which is dropped.
    const std::vector<ColliderRec*>* started = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    bool MayHit(const btCollisionObject* o) const {
        if (!ObjectMayPass(o, q)) return false;
        if (!started || started->empty()) return true;
        auto* rec = static_cast<ObjectRec*>(o->getUserPointer());
        if (rec->kind != ObjectRec::Kind::Body) return !Listed(*started, rec->single);
        for (ColliderRec* c : rec->body->children)
            if (QueryAccepts(c, q) && !Listed(*started, c)) return true;
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        auto* rec = static_cast<ObjectRec*>(r.m_hitCollisionObject->getUserPointer());
        int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = rec->kind == ObjectRec::Kind::Body ? ColliderOfPart(r.m_hitCollisionObject, part) : rec->single;
        if (!QueryAccepts(c, q)) return m_closestHitFraction;
        RaycastHit h;
        h.collider = c->collider;
        h.distance = float(r.m_hitFraction) * length;
        h.point = FromBt(r.m_hitPointLocal);
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = FromBt(n.length2() > 0 ? n.normalized() : n);
        h.triangleIndex = c->build.concave ? part : -1;
        KeepNearest(*hits, h);
        return m_closestHitFraction;
    }
};

// When a point moving from p along unit v enters the box of half extents h (in the box's frame):
// the distance along v and the axis of the face it comes in through; false when it misses.
bool EntersBox(const btVector3& p, const btVector3& v, const btVector3& h, btScalar& enter, int& axis) {
    btScalar leave = BT_LARGE_FLOAT;
    enter = -BT_LARGE_FLOAT;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(v[i]) < btScalar(1e-12)) {
            if (p[i] < -h[i] || p[i] > h[i]) return false;
            continue;
        }
        btScalar t0 = (-h[i] - p[i]) / v[i], t1 = (h[i] - p[i]) / v[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) enter = t0, axis = i;
        leave = std::min(leave, t1);
    }
    return axis >= 0 && enter <= leave && leave >= 0;
}

// Where a sphere of radius r moving from p along unit v (in a box's frame) first touches the box of
// half extents h within length, when that is on the flat part of a face: its centre then enters
// the box grown by r there. Bullet's box is its core (h less the margin) rounded by the margin, so
// its faces are flat only over the core. Writes the fraction of length, the normal and the point
// on the box (box frame). Returns false with decided true when the path clearly misses (by more
// than Bullet's cast could see as a touch), and with decided false when the first touch may be on
// a rounded edge or corner, from a start inside the grown box, or grazing: Bullet's cast decides.
bool SphereHitsBoxFace(const btVector3& p, const btVector3& v, btScalar r, const btVector3& h, btScalar margin,
                       btScalar length, btScalar& fraction, btVector3& normal, btVector3& point, bool& decided) {
    constexpr btScalar kGraze = btScalar(0.01);
    btScalar enter;
    int axis;
    const btVector3 grown(r, r, r);
    if (!EntersBox(p, v, h + grown + btVector3(kGraze, kGraze, kGraze), enter, axis) || enter > length + kGraze)
        return !(decided = true);
    decided = false;
    if (!EntersBox(p, v, h + grown, enter, axis) || enter < 0 || enter > length) return false;
    const btVector3 c = p + v * enter;
    for (int j = 0; j < 3; ++j)
        if (j != axis && std::fabs(c[j]) > h[j] - margin) return false;
    decided = true;
    normal.setZero();
    normal[axis] = v[axis] < 0 ? btScalar(1) : btScalar(-1);
    point = c - normal * r;
    fraction = enter / length;
    return true;
}

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    QuerySpec q;
    const btCollisionObject* self;
    std::vector<ColliderRec*>* found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && ObjectMayPass(o, q);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = firstIsSelf ? w1 : w0;
        int index = firstIsSelf ? index1 : index0;
        // A compound's part carries its collider on its shape; a mesh's triangles do not.
        auto* c = static_cast<ColliderRec*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = ColliderOfPart(other->getCollisionObject(), index);
        if (!QueryAccepts(c, q)) return 0;
        if (std::find(found->begin(), found->end(), c) == found->end()) found->push_back(c);
        return 0;
    }
};

// Whether a sphere touches or holds a convex shape. The sphere's core is its centre, so GJK on the
// two cores answers it: apart, the distance less both margins decides; cores that meet overlap
// for certain, with no need for the penetration depth (EPA) a contact test would work out.
bool SphereTouchesConvex(const btSphereShape& sphere, const btTransform& sphereAt, const btConvexShape& shape,
                         const btTransform& shapeAt) {
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        btScalar reach = sphere.getRadius() + static_cast<const btSphereShape&>(shape).getRadius();
        return (sphereAt.getOrigin() - shapeAt.getOrigin()).length() <= reach;
    }
    btGjkEpaSolver2::sResults r;
    btVector3 guess = sphereAt.getOrigin() - shapeAt.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    if (btGjkEpaSolver2::Distance(&shape, shapeAt, &sphere, sphereAt, guess, r))
        return r.distance - shape.getMargin() - sphere.getMargin() <= 0;
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    // GJK gave up (shapes just touching, degenerate hulls): the full signed distance settles it.
    return btGjkEpaSolver2::SignedDistance(sphereAt.getOrigin(), sphere.getRadius(), &shape, shapeAt, r) <= 0;
}

// The colliders a sphere touches or holds where a cast starts, with the contact test's meaning
// (the broadphase's boxes give the candidates, touching counts) but without its contact
// manifolds: convex shapes get a distance test; triangle meshes still go through Bullet.
struct StartOverlaps {
    WorldImpl* w = nullptr;
    QuerySpec q;
    btVector3 mn, mx;
    OverlapCollector* meshes = nullptr;
    void process(btCollisionObject* o) {
        auto* rec = static_cast<ObjectRec*>(o->getUserPointer());
        if (!rec || o == &w->queryObject || !ObjectMayPass(o, q)) return;
        const btCollisionShape* shape = o->getCollisionShape();
        if (rec->kind == ObjectRec::Kind::Body) {
            if (shape->isCompound()) {
                auto* cs = static_cast<const btCompoundShape*>(shape);
                for (int i = 0; i < cs->getNumChildShapes(); ++i) {
                    const btCollisionShape* part = cs->getChildShape(i);
                    Test(static_cast<ColliderRec*>(part->getUserPointer()), part,
                         o->getWorldTransform() * cs->getChildTransform(i), true);
                }
            } else {
                Test(ColliderOfPart(o, -1), shape, o->getWorldTransform(), true);
            }
            return;
        }
        if (shape->isConcave()) {
            if (QueryAccepts(rec->single, q)) w->world->contactPairTest(&w->queryObject, o, *meshes);
            return;
        }
        Test(rec->single, shape, o->getWorldTransform(), false);
    }
    void Test(ColliderRec* c, const btCollisionShape* shape, const btTransform& at, bool checkBox) {
        if (!shape->isConvex() || !QueryAccepts(c, q)) return;
        if (checkBox) {  // a body's broadphase box holds all its parts
            btVector3 a, b;
            shape->getAabb(at, a, b);
            if (!TestAabbAgainstAabb2(a, b, mn, mx)) return;
        }
        if (!SphereTouchesConvex(w->querySphere, w->queryObject.getWorldTransform(), *static_cast<const btConvexShape*>(shape), at))
            return;
        if (!Listed(w->overlapScratch, c)) w->overlapScratch.push_back(c);
    }
};

// A sphere's sweep, leaf by leaf of the broadphase (WalkSwept), with a box met on a face worked
// out exactly instead of by Bullet's iterative convex cast (about 12k instructions a box: a
// character's ground cast meets its ground every step). Everything else goes to Bullet's
// per-object query.
struct SphereSweep {
    const btSphereShape* sphere;
    btTransform from, to;
    btScalar length;
    SweepCollector* result;
    // What the sphere overlaps where it starts, found in the same walk of the broadphase.
    StartOverlaps* start = nullptr;
    btDbvtVolume startBounds;
    size_t startsReported = 0;
    btVector3 direction;  // unit
    // For the slab test of a sweep that is not along an axis.
    btVector3 directionInverse;
    unsigned int signs[3];

    SphereSweep(const btSphereShape& s, const btVector3& a, const btVector3& dir, btScalar len,
                SweepCollector& cb)
        : sphere(&s), from(btQuaternion::getIdentity(), a), to(btQuaternion::getIdentity(), a + dir * len), length(len),
          result(&cb), direction(dir) {
        for (int i = 0; i < 3; ++i) {
            directionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = directionInverse[i] < 0;
        }
    }
    // A leaf of the broadphase: its box and object.
    void process(const btDbvtVolume& volume, btCollisionObject* o) {
        // The leaves the start's box meets first, with the test the broadphase's box query would
        // give them: a collider found there is then left out of the sweep, as before.
        if (start) {
            if (Intersect(volume, startBounds)) {
                start->process(o);
                // Each new one a hit at distance 0 at once, which the sweep's hits then keep to.
                WorldImpl& w = *start->w;
                for (; startsReported < w.overlapScratch.size(); ++startsReported) {
                    RaycastHit h;
                    h.collider = w.overlapScratch[startsReported]->collider;
                    h.normal = FromBt(-direction);
                    w.hitScratch.push_back(h);
                }
            }
        }
        if (result->m_closestHitFraction == btScalar(0)) return;
        if (!result->MayHit(o)) return;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btTransform& t = o->getWorldTransform();
            const auto* box = static_cast<const btBoxShape*>(shape);
            const btVector3 h = box->getHalfExtentsWithMargin();
            const btVector3 p = t.invXform(from.getOrigin());
            const btVector3 v = t.getBasis().transpose() * (to.getOrigin() - from.getOrigin()) / length;
            btScalar fraction;
            btVector3 normal, point;
            bool decided;
            if (SphereHitsBoxFace(p, v, sphere->getRadius(), h, box->getMargin(), length, fraction, normal, point, decided)) {
                if (fraction < result->m_closestHitFraction) {
                    btCollisionWorld::LocalConvexResult hit(o, nullptr, t.getBasis() * normal, t * point, fraction);
                    result->addSingleResult(hit, true);
                }
                return;
            }
            if (decided) return;
        }
        btCollisionWorld::objectQuerySingle(sphere, from, to, o, shape, o->getWorldTransform(), *result, 0);
    }
};

// The broadphase's walk for a sweep along from + dir * [0, length] of a shape whose box about the
// origin is mn..mx: every leaf of its two trees (moving and resting) whose box meets the swept
// box goes to the sweep, as the ray walk of the broadphase would give it, but with a plain box
// test per node. The swept box is exact for a sweep along an axis (a character's ground cast
// straight down); along any other direction the ray's slab test prunes as well. A sweep whose
// box is narrow across x and z takes the same leaves from the broadphase's grid instead.
void WalkSwept(WorldImpl& w, SphereSweep& sweep, const btVector3& from, const btVector3& dir, btScalar length,
               const btVector3& mn, const btVector3& mx) {
    const btVector3 to = from + dir * length;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    lo += mn;
    hi += mx;
    int moving = 0;
    for (int i = 0; i < 3; ++i) moving += dir[i] != btScalar(0);
    const bool slab = moving > 1;
    auto passes = [&](const btDbvtVolume& v) {
        if (!slab) return true;
        const btVector3 bounds[2] = {v.Mins() - mx, v.Maxs() - mn};
        btScalar tmin = 1, lambdaMin = 0;
        return btRayAabb2(from, sweep.directionInverse, sweep.signs, bounds, tmin, lambdaMin, length);
    };
    // A short cast asks the broadphase's grid; the leaves it gives are those the walk below would
    // reach, as every ancestor of a leaf holds the leaf's box.
    if (w.broadphase->ForEachLeafMeeting(lo, hi, [&](const Broadphase::Leaf& leaf) {
            if (passes(leaf.volume)) sweep.process(leaf.volume, static_cast<btCollisionObject*>(leaf.client));
        }))
        return;
    std::vector<const btDbvtNode*>& stack = w.walkScratch;
    for (const btDbvt& tree : w.broadphase->m_sets) {
        if (!tree.m_root) continue;
        stack.clear();
        stack.push_back(tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Broadphase::Meets(node->volume, lo, hi) || !passes(node->volume)) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            } else {
                const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
                sweep.process(node->volume, static_cast<btCollisionObject*>(proxy->m_clientObject));
            }
        }
    }
}

bool CheckCast(const char* what, const Vec3& origin, const Vec3& direction, float maxDistance) {
    if (!math::IsFinite(origin) || !math::IsFinite(direction) || std::isnan(maxDistance)) {
        Log::ErrorF("Physics.{}: non-finite origin, direction or distance; no hits", what);
        return false;
    }
    return maxDistance > 0 && glm::length(direction) > 1e-12f;
}

}  // namespace

int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                                  float maxDistance, unsigned layerMask, Physics::QueryTriggerInteraction triggers,
                                  const Transform* ignoreRoot) {
    return RaycastResolved(origin, direction, results, maxDistance, {layerMask, HitsTriggers(triggers), ignoreRoot});
}

int PhysicsWorld::RaycastResolved(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                                  float maxDistance, const QuerySpec& q) {
    if (!CheckCast("Raycast", origin, direction, maxDistance) || results.empty()) return 0;
    Sync();
    WorldImpl& w = *impl_;
    btVector3 from = ToBt(origin), dir = ToBt(glm::normalize(direction));
    float length = std::min(maxDistance, DistanceToLeaveWorld(w, from, dir));
    RayCollector cb;
    cb.q = q;
    cb.length = length;
    cb.from = from;
    cb.to = from + dir * length;
    w.hitScratch.clear();
    cb.hits = &w.hitScratch;
    w.world->rayTest(cb.from, cb.to, cb);
    int n = 0;
    SortAndCopy(w.hitScratch, results, n);
    return n;
}

int PhysicsWorld::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                     std::span<RaycastHit> results, float maxDistance, unsigned layerMask,
                                     Physics::QueryTriggerInteraction triggers, const Transform* ignoreRoot) {
    const QuerySpec q{layerMask, HitsTriggers(triggers), ignoreRoot};
    if (!std::isfinite(radius) || radius < 0) {
        Log::ErrorF("Physics.SphereCast: the radius must be finite and not negative, got {}; no hits", radius);
        return 0;
    }
    if (!CheckCast("SphereCast", origin, direction, maxDistance) || results.empty()) return 0;
    if (radius == 0) return RaycastResolved(origin, direction, results, maxDistance, q);
    Sync();
    WorldImpl& w = *impl_;
    btVector3 from = ToBt(origin), dir = ToBt(glm::normalize(direction));
    float length = std::min(maxDistance, DistanceToLeaveWorld(w, from, dir) + radius);
    w.hitScratch.clear();
    // What the sphere overlaps where it starts counts at distance 0, as a sweep cannot see it.
    w.overlapScratch.clear();
    w.querySphere.setUnscaledRadius(radius);
    w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
    OverlapCollector oc;
    oc.q = q;
    oc.self = &w.queryObject;
    oc.found = &w.overlapScratch;
    StartOverlaps so;
    so.w = &w;
    so.q = q;
    so.meshes = &oc;
    w.querySphere.getAabb(w.queryObject.getWorldTransform(), so.mn, so.mx);
    btSphereShape sphere(radius);
    SweepCollector cb;
    cb.q = q;
    cb.length = length;
    cb.hits = &w.hitScratch;
    cb.started = &w.overlapScratch;
    // One walk of the broadphase for both: every leaf whose box meets the start's box also meets
    // the swept box, which is grown a little so that one touching it only at the edge is walked
    // to as well (the sweep's own tests are exact, so a leaf more changes no hit).
    SphereSweep sweep(sphere, from, dir, length, cb);
    sweep.start = &so;
    sweep.startBounds = btDbvtVolume::FromMM(so.mn, so.mx);
    btVector3 mn, mx;
    sphere.getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 far = from.absolute();
    const btScalar grow = btScalar(0.01) + btScalar(1e-6) * btMax(far.x(), btMax(far.y(), far.z()));
    mn -= btVector3(grow, grow, grow);
    mx += btVector3(grow, grow, grow);
    WalkSwept(w, sweep, from, dir, length, mn, mx);
    int n = 0;
    SortAndCopy(w.hitScratch, results, n);
    return n;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                        unsigned layerMask, Physics::QueryTriggerInteraction triggers,
                                        const Transform* ignoreRoot) {
    const QuerySpec q{layerMask, HitsTriggers(triggers), ignoreRoot};
    if (!math::IsFinite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("Physics.OverlapSphere: non-finite centre or a negative radius; no colliders");
        return 0;
    }
    if (results.empty()) return 0;
    Sync();
    WorldImpl& w = *impl_;
    w.overlapScratch.clear();
    w.querySphere.setUnscaledRadius(std::max(radius, 1e-6f));
    w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector oc;
    oc.q = q;
    oc.self = &w.queryObject;
    oc.found = &w.overlapScratch;
    w.world->contactTest(&w.queryObject, oc);
    std::sort(w.overlapScratch.begin(), w.overlapScratch.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->seq < b->seq; });
    size_t n = std::min(w.overlapScratch.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = w.overlapScratch[i]->collider;
    return int(n);
}

void PhysicsWorld::CollectDebugShapes(std::vector<DebugShape>& out) {
    Sync();
    for (auto& up : impl_->colliders) {
        ColliderRec* c = up.get();
        if (!c->built || c->broken) continue;
        btTransform t;
        bool sleeping = false;
        if (c->object && c->inWorld) {
            t = c->object->getWorldTransform();
        } else if (c->body && c->body->inWorld && c->childIndex >= 0) {
            t = c->body->body->getWorldTransform() * c->body->compound->getChildTransform(c->childIndex);
            sleeping = c->body->body->getActivationState() == ISLAND_SLEEPING;
        } else {
            continue;
        }
        DebugShape d = c->build.debug;
        d.collider = c->collider;
        d.position = FromBt(t.getOrigin());
        d.rotation = glm::normalize(FromBt(t.getRotation()));
        d.isTrigger = c->trigger;
        d.isStatic = c->body == nullptr;
        d.isSleeping = sleeping;
        out.push_back(std::move(d));
    }
}

}  // namespace engine
