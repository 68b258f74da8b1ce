// Contact messages: pairs that touch after a step are compared with those of the step before,
// and the differences are delivered once each, in pair order, after the step.
#include "engine/physics/Collider.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {
using namespace physics_detail;

namespace {

// Points further apart than this do not count as touching (Bullet keeps points a little
// beyond contact to warm-start the solver).
constexpr btScalar kTouchDistance = btScalar(0.01);

// Callers pass the collider with the lower seq first, since swapped arguments give another key.
// Seqs 3 and 7 give (3 << 32) | 7, so sorting by key goes by the lower seq, then the higher.
std::uint64_t KeyOf(const ColliderRec* a, const ColliderRec* b) {
    return (std::uint64_t(std::uint32_t(a->seq)) << 32) | std::uint32_t(b->seq);
}

// Velocity of the collider's material at world point p as the step began; zero for a static or a
// body outside the world. Dynamic bodies use the saved pre values because the solver has already
// changed the live ones. Spin adds ang x arm: ang (0,0,2) with arm (1,0,0) adds (0,2,0).
btVector3 PreVelocityAt(const ColliderRec* c, const btVector3& p) {
    const BodyRec* b = c->body;
    if (!b || !b->inWorld) return btVector3(0, 0, 0);
    if (b->rb->isKinematic) return b->body->getVelocityInLocalPoint(p - b->body->getCenterOfMassPosition());
    return b->preLin + b->preAng.cross(p - b->preCom);
}

// Every live component on the collider's object and on its body's object, as handles, so that
// handlers may destroy any of them.
std::vector<Ref<Component>>& Receivers(WorldImpl& w, Collider* c) {
    // Tell raises the depth only after this returns, so the current depth is the index of the
    // caller's own list.
    if (int(w.receiverScratch.size()) <= w.deliveryDepth) w.receiverScratch.resize(size_t(w.deliveryDepth) + 1);
    auto& out = w.receiverScratch[size_t(w.deliveryDepth)];
    out.clear();
    GameObject* own = c->GetGameObject();
    for (auto& comp : own->Components())
        if (dynamic_cast<ICollisionReceiver*>(comp.get())) out.emplace_back(comp.get());
    Rigidbody* rb = c->AttachedRigidbody();
    // A collider on the body's own object was covered by the loop above; without this test its
    // receivers would be told twice.
    if (rb && rb->GetGameObject() != own)
        for (auto& comp : rb->GetGameObject()->Components())
            if (dynamic_cast<ICollisionReceiver*>(comp.get())) out.emplace_back(comp.get());
    return out;
}

// Walks a snapshot of handles and resolves each just before its call, so a receiver destroyed by
// an earlier handler is skipped and one added meanwhile is not told.
template <class F>
void Tell(WorldImpl& w, Collider* self, F&& call) {
    auto& list = Receivers(w, self);
    // Raised for the whole walk, so that a Tell started by a handler fills the next list instead
    // of clearing this one.
    ++w.deliveryDepth;
    for (size_t i = 0; i < list.size(); ++i)
        if (Component* c = list[i].Get())
            if (auto* r = dynamic_cast<ICollisionReceiver*>(c)) call(*r);
    --w.deliveryDepth;
}

// Other is held by handle too: once a handler destroys it, the remaining receivers of self are not
// called.
void TellTriggerExit(WorldImpl& w, Collider* self, Collider* other) {
    Ref<Collider> keepOther(other);
    Tell(w, self, [&](ICollisionReceiver& r) {
        if (Collider* o = keepOther.Get()) r.OnTriggerExit(*o);
    });
}

void TellTriggerEnter(WorldImpl& w, Collider* self, Collider* other) {
    Ref<Collider> keepOther(other);
    Tell(w, self, [&](ICollisionReceiver& r) {
        if (Collider* o = keepOther.Get()) r.OnTriggerEnter(*o);
    });
}

}  // namespace

// Turns the step's contact points into sorted touches, then into one PairState per key, and merges
// those with the pairs of the last step to fill w.events. DeliverEvents sends them afterwards. Run
// it while the step's manifolds still stand, as touches point into them.
void GatherContacts(WorldImpl& w) {
    w.touches.clear();
    btDispatcher* d = w.world->getDispatcher();
    int order = 0;
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& cp = m->getContactPoint(p);
            // Penetrating points have a negative distance and pass; 0.005 passes as well, 0.02
            // does not.
            if (cp.getDistance() > kTouchDistance) continue;
            ColliderRec* a = ColliderOfPart(m->getBody0(), cp.m_index0);
            ColliderRec* b = ColliderOfPart(m->getBody1(), cp.m_index1);
            if (!a || !b || a == b) continue;
            // Bullet may put either collider first, so ordering by seq gives a pair the same key
            // in every step. aFirst is kept to turn the normal the right way later.
            bool aFirst = a->seq < b->seq;
            ColliderRec* lo = aFirst ? a : b;
            ColliderRec* hi = aFirst ? b : a;
            w.touches.push_back({KeyOf(lo, hi), lo, hi, &cp, aFirst, order++});
        }
    }
    // The running order breaks ties, so a pair's points keep the manifold order although std::sort
    // is not stable.
    std::sort(w.touches.begin(), w.touches.end(), [](const WorldImpl::Touch& x, const WorldImpl::Touch& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    // Equal keys are adjacent after the sort, so comparing with the last entry is enough to get
    // one pair per key.
    w.newPairs.clear();
    for (const auto& t : w.touches)
        if (w.newPairs.empty() || w.newPairs.back().key != t.key)
            w.newPairs.push_back({t.key, t.a->ref, t.b->ref, t.a, t.b, t.a->trigger || t.b->trigger});

    // Differences, exits before enters, each in pair order: the exits are listed first.
    w.events.clear();
    w.eventPoints.clear();
    // Both lists are sorted by key, so j never moves back. With old keys 5 and 9 and new keys 9
    // and 12, 5 has no match and ends, while 9 is kept.
    size_t i = 0, j = 0;
    while (i < w.pairs.size()) {
        while (j < w.newPairs.size() && w.newPairs[j].key < w.pairs[i].key) ++j;
        bool kept = j < w.newPairs.size() && w.newPairs[j].key == w.pairs[i].key;
        // Only trigger pairs get an exit message; a solid pair that parts just drops out of the
        // list.
        if (!kept && w.pairs[i].trigger) {
            Event e;
            e.kind = Event::Kind::TriggerExit;
            e.key = w.pairs[i].key;
            e.a = w.pairs[i].a;
            e.b = w.pairs[i].b;
            w.events.push_back(e);
        }
        ++i;
    }
    // Second merge, now over the new pairs: i follows the old pairs and t stops at the pair's
    // first touch.
    size_t t = 0;
    i = 0;
    for (const PairState& p : w.newPairs) {
        while (i < w.pairs.size() && w.pairs[i].key < p.key) ++i;
        while (t < w.touches.size() && w.touches[t].key < p.key) ++t;
        if (i < w.pairs.size() && w.pairs[i].key == p.key) continue;
        Event e;
        e.key = p.key;
        e.a = p.a;
        e.b = p.b;
        if (p.trigger) {
            e.kind = Event::Kind::TriggerEnter;
        } else {
            e.kind = Event::Kind::CollisionEnter;
            // Points are kept as an index and a count, because eventPoints may reallocate while
            // later events add to it.
            e.firstPoint = int(w.eventPoints.size());
            for (size_t k = t; k < w.touches.size() && w.touches[k].key == p.key; ++k) {
                const btManifoldPoint& cp = *w.touches[k].point;
                bool loIsBody0 = w.touches[k].aIsBody0;
                ContactPoint c;
                c.point = FromBt((cp.m_positionWorldOnA + cp.m_positionWorldOnB) * 0.5);
                // Bullet's normal points from body 1 to body 0; ours from the other side to a.
                c.normal = FromBt(loIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
                c.separation = float(cp.getDistance());
                c.thisCollider = p.ra->collider;
                c.otherCollider = p.rb->collider;
                w.eventPoints.push_back(c);
            }
            e.pointCount = int(w.eventPoints.size()) - e.firstPoint;
            // A new pair comes from at least one touch, so its first point exists. The relative
            // velocity is taken there only, even with several points.
            btVector3 at = ToBt(w.eventPoints[size_t(e.firstPoint)].point);
            e.relativeVelocity = FromBt(PreVelocityAt(p.rb, at) - PreVelocityAt(p.ra, at));
        }
        w.events.push_back(e);
    }
    // Done before delivery, so EndPairsOf works on the current pairs when a handler removes a
    // collider.
    std::swap(w.pairs, w.newPairs);
}

// Delivers events in order, telling a's side before b's. The cursor and sidesStarted live in
// shared state so that EndPairsOf, when reached from a handler, can tell which messages were
// heard.
void DeliverEvents(WorldImpl& w) {
    w.delivering = true;
    for (w.deliveryCursor = 0; w.deliveryCursor < w.events.size(); ++w.deliveryCursor) {
        Event& e = w.events[w.deliveryCursor];
        if (e.cancelled) continue;
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        switch (e.kind) {
            case Event::Kind::TriggerExit:
                TellTriggerExit(w, a, b);
                // Both handles are read again, since a's handlers may have destroyed either
                // collider.
                if ((b = e.b.Get()) && (a = e.a.Get())) TellTriggerExit(w, b, a);
                break;
            case Event::Kind::TriggerEnter:
                // Set before the call: if a handler ends this pair, EndPairsOf then sends the exit
                // to a's side alone.
                e.sidesStarted = 1;
                TellTriggerEnter(w, a, b);
                // Cancelled means EndPairsOf has already closed this pair, so b must not hear an
                // enter that no exit would follow.
                if (w.events[w.deliveryCursor].cancelled || !(a = e.a.Get()) || !(b = e.b.Get())) break;
                w.events[w.deliveryCursor].sidesStarted = 2;
                TellTriggerEnter(w, b, a);
                break;
            case Event::Kind::CollisionEnter: {
                std::span<const ContactPoint> pts(w.eventPoints.data() + e.firstPoint, size_t(e.pointCount));
                Collision c;
                c.collider = b;
                c.rigidbody = b->AttachedRigidbody();
                c.gameObject = b->GetGameObject();
                c.thisCollider = a;
                c.relativeVelocity = e.relativeVelocity;
                c.contacts = pts;
                e.sidesStarted = 1;
                Tell(w, a, [&](ICollisionReceiver& r) { r.OnCollisionEnter(c); });
                Event& again = w.events[w.deliveryCursor];
                if (again.cancelled || !(a = again.a.Get()) || !(b = again.b.Get())) break;
                again.sidesStarted = 2;
                // Builds b's view of the same contact: a normal of (0,1,0) becomes (0,-1,0), the
                // two colliders trade places and the relative velocity changes sign.
                w.mirrorScratch.clear();
                for (const ContactPoint& p : pts) {
                    ContactPoint m = p;
                    m.normal = -p.normal;
                    std::swap(m.thisCollider, m.otherCollider);
                    w.mirrorScratch.push_back(m);
                }
                Collision cb;
                cb.collider = a;
                cb.rigidbody = a->AttachedRigidbody();
                cb.gameObject = a->GetGameObject();
                cb.thisCollider = b;
                cb.relativeVelocity = -again.relativeVelocity;
                cb.contacts = std::span<const ContactPoint>(w.mirrorScratch.data(), w.mirrorScratch.size());
                Tell(w, b, [&](ICollisionReceiver& r) { r.OnCollisionEnter(cb); });
                break;
            }
        }
    }
    w.delivering = false;
    w.events.clear();
    w.eventPoints.clear();
}

// Ends every pair of one collider, sending the trigger exits at once. Call it while the collider's
// handle still resolves, or its exits are skipped.
void EndPairsOf(WorldImpl& w, ColliderRec* rec) {
    // Exits of this step not yet told: tell them now, while both colliders still exist.
    if (w.delivering)
        for (size_t k = w.deliveryCursor + 1; k < w.events.size(); ++k) {
            Event& e = w.events[k];
            if (e.cancelled || e.kind != Event::Kind::TriggerExit) continue;
            if (e.a.Get() != rec->collider && e.b.Get() != rec->collider) continue;
            // Marked before telling, so neither a nested call nor the delivery loop sends this
            // exit again.
            e.cancelled = true;
            Ref<Collider> ra = e.a, rb = e.b;
            if (ra && rb) TellTriggerExit(w, ra.Get(), rb.Get());
            if (ra && rb) TellTriggerExit(w, rb.Get(), ra.Get());
        }
    // Take the pairs out first: the exits below run game code that may change the world.
    std::vector<PairState> ended;
    for (auto it = w.pairs.begin(); it != w.pairs.end();) {
        // Erasing by record also leaves no raw pointer to rec in w.pairs.
        if (it->ra == rec || it->rb == rec) {
            ended.push_back(*it);
            it = w.pairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const PairState& p : ended) {
        // An enter not yet told is dropped together with its exit; one being told ends for the
        // sides that heard it.
        int heard = 2;
        if (w.delivering) {
            // Starts at the cursor itself, as the enter being told now counts. Enters already
            // delivered lie before it and leave heard at 2.
            for (size_t k = w.deliveryCursor; k < w.events.size(); ++k) {
                Event& e = w.events[k];
                if (e.key != p.key || e.cancelled || e.kind == Event::Kind::TriggerExit) continue;
                e.cancelled = true;
                // Removal inside a's enter handler gives 1, so only a hears the exit; an enter
                // still waiting gives 0 and neither side does.
                heard = k == w.deliveryCursor ? e.sidesStarted : 0;
            }
        }
        if (!p.trigger || heard == 0) continue;
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b) continue;
        TellTriggerExit(w, a, b);
        if (heard >= 2 && (a = p.a.Get()) && (b = p.b.Get())) TellTriggerExit(w, b, a);
    }
}

}  // namespace engine
