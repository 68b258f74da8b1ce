// The world of one scene: entry and exit of components, the Bullet side kept in step with them,
// and one simulation step with the poses written back.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace engine {
using namespace physics_detail;

namespace physics_detail {

// Broadphase groups: statics never pair with statics or kinematics; triggers riding on bodies
// meet everything; static triggers meet whatever moves.
constexpr int kGroupDynamic = 1;
constexpr int kGroupStatic = 2;
constexpr int kGroupKinematic = 4;
constexpr int kGroupTrigger = 16;
constexpr int kGroupStaticTrigger = 64;
constexpr int kMaskAll = -1;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupStaticTrigger;
constexpr int kMaskStatic = kGroupDynamic | kGroupTrigger;
constexpr int kMaskStaticTrigger = kGroupDynamic | kGroupKinematic | kGroupTrigger;

/// Bullet's world with one hook: before the solver runs, contacts between colliders that must not
/// touch are dropped and every contact gets the friction and bounce of its two materials.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(const WorldImpl& w, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), w_(w) {}
    void solveConstraints(btContactSolverInfo& info) override {
        ScrubContacts();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }
    void createPredictiveContacts(btScalar dt) override {
        // Bullet works out every moving body's next pose here only to compare its motion with the
        // body's threshold for continuous collision, which no body of ours has: what the pass leaves
        // behind is then its start (no predictive contacts, every hit fraction 1).
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getCcdSquareMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(dt);
                return;
            }
            body->setHitFraction(1.f);
        }
    }

private:
    void ScrubContacts() {
        btDispatcher* d = getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i) {
            btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            for (int p = m->getNumContacts() - 1; p >= 0; --p) {
                btManifoldPoint& cp = m->getContactPoint(p);
                ColliderRec* a = ColliderOfPart(m->getBody0(), cp.m_index0);
                ColliderRec* b = ColliderOfPart(m->getBody1(), cp.m_index1);
                if (!a || !b || !ShouldCollide(w_, a, b)) {
                    m->removeContactPoint(p);
                    continue;
                }
                const PhysicsMaterial& ma = a->collider->material;
                const PhysicsMaterial& mb = b->collider->material;
                cp.m_combinedFriction = std::max(0.0f, PhysicsMaterial::CombineValues(ma.friction, ma.frictionCombine,
                                                                                      mb.friction, mb.frictionCombine));
                cp.m_combinedRestitution = std::clamp(
                    PhysicsMaterial::CombineValues(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine), 0.0f,
                    1.0f);
            }
        }
    }
    const WorldImpl& w_;
};

namespace {

/// The colliders of one Bullet object: a body's solid parts, or a static's or trigger's one.
std::span<ColliderRec* const> CollidersOf(const ObjectRec& r) {
    if (r.kind == ObjectRec::Kind::Body) return r.body->children;
    return {&r.single, r.single ? 1u : 0u};
}

/// Pairs of objects none of whose collider pairs can make a used contact never reach the
/// narrowphase. The rules are read when a pair is first found; the world finds the pairs of an
/// object again when its layer, its ignored pairs or the matrix change. Contacts are still checked
/// one by one before the solver, so a pair found before a change never acts on stale rules.
struct OverlapFilter final : btOverlapFilterCallback {
    explicit OverlapFilter(const WorldImpl& w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* r0 = static_cast<ObjectRec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* r1 = static_cast<ObjectRec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!r0 || !r1) return true;
        if (r0->body && r0->body == r1->body) return false;
        std::span<ColliderRec* const> a = CollidersOf(*r0), b = CollidersOf(*r1);
        if (a.empty() || b.empty()) return true;
        for (const ColliderRec* ca : a)
            for (const ColliderRec* cb : b)
                if (PairMayBeUsed(w_, ca, cb)) return true;
        return false;
    }

private:
    const WorldImpl& w_;
};

bool Contains(const std::vector<BodyRec*>& v, const BodyRec* b) { return std::find(v.begin(), v.end(), b) != v.end(); }

bool Ignored(const Collider* a, const Collider* b) {
    for (const Ref<Collider>& r : a->IgnoredColliders())
        if (r.Get() == b) return true;
    return false;
}

}  // namespace

ColliderRec* ColliderOfPart(const btCollisionObject* object, int index) {
    auto* rec = static_cast<ObjectRec*>(object->getUserPointer());
    if (!rec) return nullptr;
    if (rec->kind != ObjectRec::Kind::Body) return rec->single;
    const auto& ch = rec->body->children;
    if (index >= 0 && index < int(ch.size())) return ch[size_t(index)];
    return ch.size() == 1 ? ch[0] : nullptr;
}

bool ValidLayer(int l) { return l >= 0 && l < 32; }

bool LayersCollide(const WorldImpl& w, int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return !((w.ignoreMatrix[size_t(a)] >> unsigned(b)) & 1u);
}

bool ShouldCollide(const WorldImpl& w, const ColliderRec* a, const ColliderRec* b) {
    if (a == b) return false;
    if (a->body && a->body == b->body) return false;
    if (a->body && b->body && Contains(a->body->noCollide, b->body)) return false;
    if (!LayersCollide(w, a->collider->GetGameObject()->Layer(), b->collider->GetGameObject()->Layer())) return false;
    if (Ignored(a->collider, b->collider) || Ignored(b->collider, a->collider)) return false;
    return true;
}

bool PairMayBeUsed(const WorldImpl& w, const ColliderRec* a, const ColliderRec* b) {
    // Asked again for every pair of moving objects each step: the layers as last filtered (kept
    // current before each step) and the tree roots as worked out at the last change.
    if (!LayersCollide(w, a->filteredLayer, b->filteredLayer)) return false;
    if ((a->ignores || b->ignores) && (Ignored(a->collider, b->collider) || Ignored(b->collider, a->collider))) return false;
    // A trigger riding on a body is for other bodies than those of its own tree.
    if ((a->trigger || b->trigger) && a->body && b->body && a->body->treeRoot == b->body->treeRoot) return false;
    return true;
}

}  // namespace physics_detail

// --- The world of a scene ---------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    // Only engine/physics fills the slot.
    std::unique_ptr<SceneExtension>& slot = scene.PhysicsSlot();
    if (!slot) slot.reset(new PhysicsWorld(scene));
    return static_cast<PhysicsWorld&>(*slot);
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), impl_(std::make_unique<WorldImpl>()) {
    WorldImpl& w = *impl_;
    w.owner = this;
    w.config = std::make_unique<btDefaultCollisionConfiguration>();
    w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
    w.broadphase = std::make_unique<Broadphase>();
    w.solver = std::make_unique<JointSolver>();
    w.world = std::make_unique<DynamicsWorld>(w, w.dispatcher.get(), w.broadphase.get(), w.solver.get(), w.config.get());
    w.filter = std::make_unique<OverlapFilter>(w);
    w.world->getPairCache()->setOverlapFilterCallback(w.filter.get());
    w.world->getSolverInfo().m_numIterations = 10;
    w.world->setGravity(btVector3(0, 0, 0));  // applied per body, so that useGravity holds while asleep
    w.queryObject.setCollisionShape(&w.querySphere);
}

PhysicsWorld::~PhysicsWorld() {
    WorldImpl& w = *impl_;
    for (auto& j : w.joints) {
        if (j->constraint) w.world->removeConstraint(j->constraint.get());
        j->joint->rec_ = nullptr;
        j->joint->world_ = nullptr;
    }
    for (auto& c : w.colliders) {
        if (c->object && c->inWorld) w.world->removeCollisionObject(c->object.get());
        c->collider->rec_ = nullptr;
        c->collider->world_ = nullptr;
    }
    for (auto& b : w.bodies) {
        if (b->inWorld) w.world->removeRigidBody(b->body.get());
        b->rb->rec_ = nullptr;
        b->rb->world_ = nullptr;
    }
}

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!math::IsFinite(g)) {
        Log::Error("PhysicsWorld.SetGravity: a non-finite gravity was refused");
        return;
    }
    impl_->gravity = g;
}

bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

bool PhysicsWorld::HitsTriggers(Physics::QueryTriggerInteraction q) const {
    return q == Physics::QueryTriggerInteraction::UseGlobal ? impl_->queriesHitTriggers
                                                            : q == Physics::QueryTriggerInteraction::Collide;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::ErrorF("PhysicsWorld.IgnoreLayerCollision: layers must be 0..31, got {} and {}", a, b);
        return;
    }
    auto& m = impl_->ignoreMatrix;
    if (GetIgnoreLayerCollision(a, b) != ignore) impl_->refilterAll = true;
    if (ignore) {
        m[size_t(a)] |= 1u << unsigned(b);
        m[size_t(b)] |= 1u << unsigned(a);
    } else {
        m[size_t(a)] &= ~(1u << unsigned(b));
        m[size_t(b)] &= ~(1u << unsigned(a));
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !LayersCollide(*impl_, a, b); }

long PhysicsWorld::StepCount() const { return impl_->steps; }
int PhysicsWorld::BodyCount() const { return int(impl_->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return int(impl_->colliders.size()); }
int PhysicsWorld::JointCount() const {
    int n = 0;
    for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
    return n;
}

// --- Entry and exit ------------------------------------------------------------------------------

namespace {

// Take a joint's constraint out of the world; it is made again at the next sync.
void DropConstraint(WorldImpl& w, JointRec* j) {
    if (j->constraint) {
        w.world->removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    if (j->own && j->connected) {
        auto& a = j->own->noCollide;
        auto& c = j->connected->noCollide;
        if (auto it = std::find(a.begin(), a.end(), j->connected); it != a.end()) a.erase(it);
        if (auto it = std::find(c.begin(), c.end(), j->own); it != c.end()) c.erase(it);
    }
    j->own = j->connected = nullptr;
    j->dirty = true;
    w.syncNeeded = true;
}

void DetachBody(WorldImpl& w, BodyRec* b) {
    for (auto& j : w.joints)
        if (j->own == b || j->connected == b) DropConstraint(w, j.get());
    for (ColliderRec* t : b->triggers)
        if (t->object && t->inWorld) {
            w.world->removeCollisionObject(t->object.get());
            t->inWorld = false;
        }
    if (b->inWorld) {
        w.world->removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    b->dirty = true;
    w.syncNeeded = true;
}

void RemoveOwnObject(WorldImpl& w, ColliderRec* c) {
    if (c->object && c->inWorld) w.world->removeCollisionObject(c->object.get());
    c->object.reset();
    c->inWorld = false;
    w.syncNeeded = true;
}

void Unattach(WorldImpl& w, ColliderRec* c) {
    if (BodyRec* b = c->body) {
        DetachBody(w, b);
        auto& list = c->trigger ? b->triggers : b->children;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        // A collider may have been built as the other kind since it joined, or left out.
        b->children.erase(std::remove(b->children.begin(), b->children.end(), c), b->children.end());
        b->triggers.erase(std::remove(b->triggers.begin(), b->triggers.end(), c), b->triggers.end());
        b->leftOut.erase(std::remove(b->leftOut.begin(), b->leftOut.end(), c), b->leftOut.end());
    }
    RemoveOwnObject(w, c);
    c->body = nullptr;
    c->childIndex = -1;
}

}  // namespace

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    WorldImpl& w = *impl_;
    auto rec = std::make_unique<BodyRec>();
    rec->ref = &rb;
    rec->rb = &rb;
    rec->seq = w.nextSeq++;
    rec->objectRec.kind = ObjectRec::Kind::Body;
    rec->objectRec.body = rec.get();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &rec->empty);
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserPointer(&rec->objectRec);
    rec->body->setLinearVelocity(ToBt(rb.velocity_));
    rec->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    rb.rec_ = rec.get();
    rb.world_ = this;
    w.bodies.push_back(std::move(rec));
    w.structureDirty = true;
    w.syncNeeded = true;
    for (auto& j : w.joints)
        if (!j->constraint) j->dirty = true;  // may have waited for this body
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    WorldImpl& w = *impl_;
    BodyRec* b = rb.rec_;
    if (!b) return;
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    DetachBody(w, b);
    for (ColliderRec* c : b->children) c->body = nullptr, c->childIndex = -1;
    for (ColliderRec* c : b->leftOut) {
        c->body = nullptr;
        if (c->build.shape && c->build.concave) c->broken = false;  // a triangle mesh may stand as a static
    }
    for (ColliderRec* c : b->triggers) {
        RemoveOwnObject(w, c);
        c->body = nullptr;
    }
    for (auto& o : w.bodies) {
        auto& nc = o->noCollide;
        nc.erase(std::remove(nc.begin(), nc.end(), b), nc.end());
    }
    rb.rec_ = nullptr;
    rb.world_ = nullptr;
    w.bodies.erase(std::find_if(w.bodies.begin(), w.bodies.end(), [&](auto& p) { return p.get() == b; }));
    w.structureDirty = true;
    w.syncNeeded = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    if (!rb.rec_) return;
    DetachBody(*impl_, rb.rec_);
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.rec_) return;
    WorldImpl& w = *impl_;
    auto rec = std::make_unique<ColliderRec>();
    rec->ref = &c;
    rec->collider = &c;
    rec->seq = w.nextSeq++;
    rec->objectRec.single = rec.get();
    c.rec_ = rec.get();
    c.world_ = this;
    w.colliders.push_back(std::move(rec));
    w.structureDirty = true;
    w.syncNeeded = true;
}

void EndPairsOf(WorldImpl& w, ColliderRec* rec);  // PhysicsContacts.cpp

void PhysicsWorld::RemoveCollider(Collider& c) {
    WorldImpl& w = *impl_;
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    Unattach(w, rec);
    EndPairsOf(w, rec);  // may call game code; the record stays valid until erased below
    c.rec_ = nullptr;
    c.world_ = nullptr;
    auto it = std::find_if(w.colliders.begin(), w.colliders.end(), [&](auto& p) { return p.get() == rec; });
    if (it != w.colliders.end()) w.colliders.erase(it);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    WorldImpl& w = *impl_;
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    if (rec->trigger != c.isTrigger) {
        // Becoming a trigger (or ceasing to be one) ends every contact it has.
            RemoveCollider(c);
        AddCollider(c);
            return;
    }
    Unattach(w, rec);
    rec->built = false;
    rec->broken = false;
    w.structureDirty = true;
    w.syncNeeded = true;
}

void PhysicsWorld::AddJoint(CharacterJoint& j) {
    if (j.rec_) return;
    WorldImpl& w = *impl_;
    auto rec = std::make_unique<JointRec>();
    rec->ref = &j;
    rec->joint = &j;
    rec->seq = w.nextSeq++;
    j.rec_ = rec.get();
    j.world_ = this;
    w.joints.push_back(std::move(rec));
    w.syncNeeded = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint& j) {
    WorldImpl& w = *impl_;
    JointRec* rec = j.rec_;
    if (!rec) return;
    DropConstraint(w, rec);
    j.rec_ = nullptr;
    j.world_ = nullptr;
    w.joints.erase(std::find_if(w.joints.begin(), w.joints.end(), [&](auto& p) { return p.get() == rec; }));
}

void PhysicsWorld::JointChanged(CharacterJoint& j) {
    if (!j.rec_) return;
    DropConstraint(*impl_, j.rec_);
}

// --- Sync -----------------------------------------------------------------------------------------

namespace {

void BuildCollider(ColliderRec* c) {
    if (c->built) return;
    c->build = ShapeBuild{};
    c->trigger = c->collider->isTrigger;
    c->broken = !c->collider->BuildShape(c->build) || !c->build.shape;
    if (!c->broken) c->build.shape->setUserPointer(c);
    c->built = true;
}

BodyRec* BodyFor(const Collider* c) {
    for (const Transform* t = c->GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject()->GetComponent<Rigidbody>();
        if (rb && rb->IsActiveAndEnabled()) return rb->Rec();
    }
    return nullptr;
}

// World pose of a collider's shape frame.
void ShapeWorldPose(const ColliderRec* c, Vec3& outPos, Quat& outRot) {
    const Transform* t = c->collider->GetTransform();
    Quat r = t->Rotation();
    outPos = t->Position() + r * c->build.localPosition;
    outRot = r * c->build.localRotation;
}

btTransform ObjectWorld(const BodyRec* b) { return b->body->getWorldTransform() * b->comLocal.inverse(); }

// The mass the body is given: template data reaches the field without SetMass's floor.
float UsableMass(const Rigidbody& rb) { return rb.mass >= 1e-7f ? rb.mass : 1e-7f; }

void ComputeMass(BodyRec* b, const std::vector<ColliderRec*>& solids, const std::vector<btTransform>& frames) {
    const Rigidbody& rb = *b->rb;
    float mass = UsableMass(rb);
    double totalV = 0;
    for (ColliderRec* c : solids) totalV += c->build.volume;
    glm::dvec3 comAuto(0);
    for (size_t i = 0; i < solids.size(); ++i)
        comAuto += double(solids[i]->build.volume) * glm::dvec3(FromBt(frames[i] * ToBt(solids[i]->build.centroid)));
    if (totalV > 0) comAuto /= totalV;
    Vec3 com = rb.automaticCenterOfMass ? Vec3(comAuto) : rb.centerOfMass;
    Vec3 principal = rb.inertiaTensor;
    Quat principalRot = rb.inertiaTensorRotation;
    if (!rb.automaticInertiaTensor) {
        // Template data is not normalised by the setter; a zero quaternion would make a NaN pose.
        float len = glm::length(principalRot);
        if (std::isfinite(len) && len > 1e-6f) {
            principalRot /= len;
        } else {
            Log::WarningF("Rigidbody.inertiaTensorRotation on \"{}\" is not a rotation; using the identity",
                          rb.GetGameObject()->Name());
            principalRot = Quat(1, 0, 0, 0);
        }
    }
    if (rb.automaticInertiaTensor) {
        if (totalV > 0) {
            glm::dmat3 I(0.0);
            for (size_t i = 0; i < solids.size(); ++i) {
                const ShapeBuild& s = solids[i]->build;
                double m = mass * s.volume / totalV;
                glm::dmat3 R = glm::mat3_cast(glm::dquat(FromBt(frames[i].getRotation())));
                glm::dvec3 d = glm::dvec3(FromBt(frames[i] * ToBt(s.centroid))) - glm::dvec3(com);
                I += m * (R * glm::dmat3(s.inertiaPerMass) * glm::transpose(R));
                I += m * (glm::dot(d, d) * glm::dmat3(1.0) - glm::outerProduct(d, d));
            }
            btMatrix3x3 t(I[0][0], I[1][0], I[2][0], I[0][1], I[1][1], I[2][1], I[0][2], I[1][2], I[2][2]);
            btMatrix3x3 rot;
            rot.setIdentity();
            t.diagonalize(rot, btScalar(1e-9), 32);
            if (rot.determinant() < 0) rot = rot.scaled(btVector3(1, 1, -1));  // keep a proper rotation
            btQuaternion q;
            rot.getRotation(q);
            principal = Vec3(float(t[0][0]), float(t[1][1]), float(t[2][2]));
            principalRot = glm::normalize(FromBt(q));
        } else {
            principal = Vec3(mass / 6.0f);  // a unit cube's, for a body without solid colliders
            principalRot = Quat(1, 0, 0, 0);
        }
    }
    principal = glm::max(glm::abs(principal), Vec3(1e-7f));
    b->com = com;
    b->principal = principal;
    b->principalRotation = principalRot;
    b->comLocal = ToBt(com, principalRot);
}

// Pose of a collider's shape frame in its body object's frame.
btTransform FrameInBody(const ColliderRec* c, const Vec3& objPos, const Quat& objRot) {
    Vec3 p;
    Quat r;
    ShapeWorldPose(c, p, r);
    Quat inv = glm::inverse(objRot);
    return ToBt(inv * (p - objPos), glm::normalize(inv * r));
}

void AddOwnObject(WorldImpl& w, ColliderRec* c) {
    if (c->broken) return;
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->object.get();
    o->setCollisionShape(c->build.shape.get());
    o->setUserPointer(&c->objectRec);
    c->objectRec.single = c;
    c->objectRec.body = c->body;
    int group, mask;
    if (c->body) {
        c->objectRec.kind = ObjectRec::Kind::Trigger;
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->setWorldTransform(ObjectWorld(c->body) * c->relToBody);
        group = kGroupTrigger;
        mask = kMaskAll;
    } else {
        c->objectRec.kind = c->trigger ? ObjectRec::Kind::Trigger : ObjectRec::Kind::Static;
        Vec3 p;
        Quat r;
        ShapeWorldPose(c, p, r);
        o->setWorldTransform(ToBt(p, r));
        c->lastPos = c->collider->GetTransform()->Position();
        c->lastRot = c->collider->GetTransform()->Rotation();
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        group = c->trigger ? kGroupStaticTrigger : kGroupStatic;
        mask = c->trigger ? kMaskStaticTrigger : kMaskStatic;
    }
    if (c->trigger) o->forceActivationState(DISABLE_DEACTIVATION);
    o->setInterpolationWorldTransform(o->getWorldTransform());
    c->filteredLayer = c->collider->GetGameObject()->Layer();  // the broadphase filter reads it at once
    c->ignores = !c->collider->IgnoredColliders().empty();
    w.world->addCollisionObject(o, group, mask);
    c->inWorld = true;
}

void ApplySleep(BodyRec* b) {
    const Rigidbody& rb = *b->rb;
    btRigidBody* body = b->body.get();
    if (rb.isKinematic || !(rb.sleepThreshold > 0)) {
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btScalar v = std::sqrt(btScalar(2) * rb.sleepThreshold);
        body->setSleepingThresholds(v, v);
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
    }
}

constexpr int kJointSolverIterations = 10;
// Added to a limit's speed of approach when choosing whether its row goes to the solver (rad/s):
// the step's other rows can speed a limb up by this much. With 5 the gait changed (limits that
// were left out would have acted); 50 sends about 84 % of the limit rows of a sprint and leaves out
// about 1 % of those that act (one twist limit, whose drive the chain cancels; see docs/physics.md).
// Less than 50 fails the knee check or the gait.
constexpr btScalar kLimitSpeedMargin = 50;

bool NearIdentity(const btTransform& t) {
    constexpr btScalar eps = btScalar(1e-6);
    if (!t.getOrigin().fuzzyZero() || t.getOrigin().length2() > eps * eps) return false;
    const btMatrix3x3& m = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(m[r][c] - (r == c ? btScalar(1) : btScalar(0))) > eps) return false;
    return true;
}

void RebuildBody(WorldImpl& w, BodyRec* b) {
    DetachBody(w, b);
    Rigidbody& rb = *b->rb;
    auto bySeq = [](const ColliderRec* x, const ColliderRec* y) { return x->seq < y->seq; };
    // Colliders may have been built as the other kind: sort them out again. One that cannot be
    // built stays the body's (left out of its shape), so that the body's removal lets go of it.
    std::vector<ColliderRec*> all = b->children;
    all.insert(all.end(), b->triggers.begin(), b->triggers.end());
    all.insert(all.end(), b->leftOut.begin(), b->leftOut.end());
    std::sort(all.begin(), all.end(), bySeq);
    b->children.clear();
    b->triggers.clear();
    b->leftOut.clear();
    for (ColliderRec* c : all) {
        BuildCollider(c);
        RemoveOwnObject(w, c);
        c->childIndex = -1;
        if (!c->broken && c->build.concave) {
            Log::ErrorF("MeshCollider on \"{}\": a triangle mesh cannot move with the rigid body of \"{}\"; "
                        "set convex. The collider is left out",
                        c->collider->GetGameObject()->Name(), rb.GetGameObject()->Name());
            c->broken = true;
        }
        if (c->broken) {
            b->leftOut.push_back(c);
            continue;
        }
        (c->trigger ? b->triggers : b->children).push_back(c);
        c->filteredLayer = c->collider->GetGameObject()->Layer();
        c->ignores = !c->collider->IgnoredColliders().empty();
    }
    const Transform* t = rb.GetTransform();
    Vec3 objPos = t->Position();
    Quat objRot = t->Rotation();
    // Keep the motion: the new centre of mass moves with the old body's velocity field.
    btVector3 oldLin = b->body->getLinearVelocity(), oldAng = b->body->getAngularVelocity();
    btVector3 oldCom = b->body->getWorldTransform().getOrigin();

    std::vector<btTransform> frames;
    frames.reserve(b->children.size());
    for (ColliderRec* c : b->children) frames.push_back(FrameInBody(c, objPos, objRot));
    if (!(rb.mass >= 1e-7f))
        Log::WarningF("Rigidbody.mass on \"{}\": {} is too small; using 1e-7", rb.GetGameObject()->Name(), rb.mass);
    ComputeMass(b, b->children, frames);

    btTransform toBody = b->comLocal.inverse();
    b->compound = std::make_unique<btCompoundShape>(b->children.size() > 8, int(b->children.size()));
    for (size_t i = 0; i < b->children.size(); ++i) {
        b->compound->addChildShape(toBody * frames[i], b->children[i]->build.shape.get());
        b->children[i]->childIndex = int(i);
    }
    btRigidBody* body = b->body.get();
    btCollisionShape* shape = b->children.empty() ? static_cast<btCollisionShape*>(&b->empty) : b->compound.get();
    // A lone collider whose frame is the body's centre-of-mass frame goes to Bullet as it is: a
    // one-part compound costs a compound algorithm and its child bookkeeping in every pair. An
    // offset or turned frame (centre of mass set by hand, a sideways capsule) keeps the compound.
    if (b->children.size() == 1 && NearIdentity(b->compound->getChildTransform(0))) shape = b->children[0]->build.shape.get();
    body->setCollisionShape(shape);
    float mass = UsableMass(rb);
    if (rb.isKinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body->setMassProps(mass, ToBt(b->principal));
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setDamping(0, 0);
    body->setFriction(1);
    body->setRestitution(0);
    btTransform world = ToBt(objPos, objRot) * b->comLocal;
    body->setWorldTransform(world);
    body->setInterpolationWorldTransform(world);
    body->setCenterOfMassTransform(world);
    if (b->placed && !rb.isKinematic) {
        body->setLinearVelocity(oldLin + oldAng.cross(world.getOrigin() - oldCom));
        body->setAngularVelocity(oldAng);
    } else if (rb.isKinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    body->setInterpolationLinearVelocity(body->getLinearVelocity());
    body->setInterpolationAngularVelocity(body->getAngularVelocity());
    body->updateInertiaTensor();
    ApplySleep(b);
    if (rb.isKinematic) w.world->addRigidBody(body, kGroupKinematic, kMaskKinematic);
    else w.world->addRigidBody(body, kGroupDynamic, kMaskAll);
    body->activate(true);
    b->inWorld = true;
    b->lastPos = objPos;
    b->lastRot = objRot;
    b->lastGood = world;
    b->placed = true;
    b->dirty = false;
    for (ColliderRec* c : b->triggers) {
        c->relToBody = FrameInBody(c, objPos, objRot);
        AddOwnObject(w, c);
    }
    for (auto& j : w.joints)
        if (j->joint->ConnectedBody() == &rb || j->joint->GetGameObject() == rb.GetGameObject()) j->dirty = true;
}

btTransform JointFrame(const Vec3& p, const Quat& r) { return ToBt(p, r); }

void RebuildJoint(WorldImpl& w, JointRec* j) {
    DropConstraint(w, j);
    j->dirty = false;
    CharacterJoint& cj = *j->joint;
    const std::string& name = cj.GetGameObject()->Name();
    Rigidbody* ownRb = cj.GetGameObject()->GetComponent<Rigidbody>();
    if (!ownRb || !ownRb->Rec() || !ownRb->Rec()->inWorld) {
        if (!ownRb) Log::ErrorF("CharacterJoint on \"{}\" needs a Rigidbody on the same object", name);
        return;  // made when the body enters
    }
    Rigidbody* connRb = cj.connectedBody.Get();
    if (connRb == ownRb) {
        Log::ErrorF("CharacterJoint on \"{}\" is connected to its own body; the joint is left out", name);
        return;
    }
    if (connRb && (!connRb->Rec() || !connRb->Rec()->inWorld)) return;  // waits for it
    BodyRec* own = ownRb->Rec();
    BodyRec* conn = connRb ? connRb->Rec() : nullptr;
    Vec3 ownPos, connPos;
    Quat ownRot, connRot;
    cj.JointFrames(ownPos, ownRot, connPos, connRot);
    btTransform inB = own->comLocal.inverse() * JointFrame(ownPos, ownRot);
    btTransform connFrame = JointFrame(connPos, connRot);
    btTransform inA = conn ? conn->comLocal.inverse() * connFrame : connFrame;
    btRigidBody& a = conn ? *conn->body : btTypedConstraint::getFixedBody();
    j->constraint = std::make_unique<JointConstraint>(a, *own->body, inA, inB, &w.stepDt, kLimitSpeedMargin);
    JointConstraint* c = j->constraint.get();
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    auto rad = [](float deg) { return btScalar(deg * math::Deg2Rad); };
    float lo = std::clamp(cj.lowTwistLimit.limit, -180.0f, 180.0f);
    float hi = std::clamp(cj.highTwistLimit.limit, -180.0f, 180.0f);
    if (lo > hi) {
        Log::WarningF("CharacterJoint on \"{}\": lowTwistLimit is above highTwistLimit; swapped", name);
        std::swap(lo, hi);
    }
    float s1 = std::clamp(std::fabs(cj.swing1Limit.limit), 0.0f, 180.0f);
    float s2 = std::clamp(std::fabs(cj.swing2Limit.limit), 0.0f, 89.0f);  // the middle Euler axis
    // Bullet counts these angles the other way round (the connected body relative to this one):
    // the limits go in negated, and CurrentAngles negates back.
    c->setAngularLowerLimit(btVector3(rad(-hi), rad(-s1), rad(-s2)));
    c->setAngularUpperLimit(btVector3(rad(-lo), rad(s1), rad(s2)));
    c->setBounce(3, std::clamp(std::max(cj.lowTwistLimit.bounciness, cj.highTwistLimit.bounciness), 0.0f, 1.0f));
    c->setBounce(4, std::clamp(cj.swing1Limit.bounciness, 0.0f, 1.0f));
    c->setBounce(5, std::clamp(cj.swing2Limit.bounciness, 0.0f, 1.0f));
    for (int i = 0; i < 3; ++i) c->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);  // joints hold together tightly
    // Limits must hold against drives that push a light limb into them every step (a knee driven
    // straight and past) through a chain of bodies 2 to 20 times heavier than each other: the
    // solver warm-starts the rows that hold the joint together and solves each chain from its
    // root outwards (JointSolver), which holds the knee within 2 degrees at the world's 10.
    c->setOverrideNumSolverIterations(kJointSolverIterations);
    j->warm = JointWarmCache{};
    for (Rigidbody* up = connRb; up && j->warm.chain < JointWarmCache::kMaxChain; ++j->warm.chain) {
        const CharacterJoint* above = up->GetGameObject()->GetComponent<CharacterJoint>();
        if (!above || !above->ConnectedBody() || above->ConnectedBody() == up) break;
        up = above->ConnectedBody();
    }
    c->setUserConstraintPtr(&j->warm);
    w.world->addConstraint(c, !cj.enableCollision);
    j->own = own;
    j->connected = conn;
    if (conn && !cj.enableCollision) {
        own->noCollide.push_back(conn);
        conn->noCollide.push_back(own);
    }
}

}  // namespace

namespace {

// Each body's tree root; a body whose root changed has its pairs filtered again.
void FindBodyTrees(WorldImpl& w) {
    for (auto& up : w.bodies) {
        BodyRec* b = up.get();
        const Transform* root = b->rb->GetTransform();
        for (const Transform* t = root->Parent(); t; t = t->Parent()) {
            const Rigidbody* rb = t->GetGameObject()->GetComponent<Rigidbody>();
            if (rb && rb->Rec()) root = t;
        }
        if (root == b->treeRoot) continue;
        b->treeRoot = root;
        if (b->dirty) continue;  // rebuilt next, pairs and all
        for (ColliderRec* c : b->children) c->refilter = true;
        for (ColliderRec* c : b->triggers) c->refilter = true;
    }
}

}  // namespace

void PhysicsWorld::Sync() {
    WorldImpl& w = *impl_;
    if (!w.syncNeeded) return;
    // Cleared first: whatever this pass marks again gets another pass, as every call did before.
    w.syncNeeded = false;
    if (w.structureDirty) {
        w.structureDirty = false;
        for (auto& up : w.colliders) {
            ColliderRec* c = up.get();
            BodyRec* want = BodyFor(c->collider);
            if (want == c->body && (c->body || c->inWorld || c->broken)) continue;
            if (want != c->body) Unattach(w, c);
            c->body = want;
            if (want) {
                BuildCollider(c);
                (c->trigger ? want->triggers : want->children).push_back(c);
                DetachBody(w, want);
            }
        }
        FindBodyTrees(w);
    }
    for (auto& b : w.bodies)
        if (b->dirty) RebuildBody(w, b.get());
    for (auto& up : w.colliders) {
        ColliderRec* c = up.get();
        if (c->body || c->inWorld) continue;
        BuildCollider(c);
        if (!c->broken) AddOwnObject(w, c);
    }
    for (auto& j : w.joints)
        if (j->dirty) RebuildJoint(w, j.get());
}

// --- Step ----------------------------------------------------------------------------------------

void GatherContacts(WorldImpl& w);   // PhysicsContacts.cpp
void DeliverEvents(WorldImpl& w);    // PhysicsContacts.cpp

namespace {

int Depth(const Transform* t) {
    int d = 0;
    for (t = t->Parent(); t; t = t->Parent()) ++d;
    return d;
}

bool Finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Objects whose pair rules changed (a collider's layer or ignored pairs, the matrix) find their
// pairs again: their broadphase proxy is made anew, which keeps the world's object order.
void Refilter(WorldImpl& w) {
    const bool all = w.refilterAll;
    w.refilterAll = false;
    for (auto& up : w.colliders) {
        ColliderRec* c = up.get();
        const int layer = c->collider->GetGameObject()->Layer();
        if (!all && !c->refilter && layer == c->filteredLayer) continue;
        c->refilter = false;
        c->filteredLayer = layer;
        btCollisionObject* o = nullptr;
        if (c->object && c->inWorld) o = c->object.get();
        else if (c->body && c->body->inWorld && c->childIndex >= 0) o = c->body->body.get();
        if (o && o->getBroadphaseHandle()) w.world->refreshBroadphaseProxy(o);
    }
}

void BeforeStep(WorldImpl& w, float dt) {
    btVector3 g = ToBt(w.gravity);
    for (auto& up : w.bodies) {
        BodyRec* b = up.get();
        if (!b->inWorld) continue;
        Rigidbody& rb = *b->rb;
        btRigidBody* body = b->body.get();
        const Transform* t = rb.GetTransform();
        Vec3 pos = t->Position();
        Quat rot = t->Rotation();
        if (rb.isKinematic) {
            // Followed by velocity, so that what it moves into gets pushed.
            body->setWorldTransform(ToBt(pos, rot) * b->comLocal);
        } else if (pos != b->lastPos || rot != b->lastRot) {
            btTransform world = ToBt(pos, rot) * b->comLocal;
            body->setWorldTransform(world);
            body->setInterpolationWorldTransform(world);
            body->activate(true);
        }
        b->lastPos = pos;
        b->lastRot = rot;
        if (!rb.isKinematic) {
            body->setGravity(rb.useGravity ? g : btVector3(0, 0, 0));
            if (rb.drag > 0) body->setLinearVelocity(body->getLinearVelocity() * btScalar(1 / (1 + rb.drag * dt)));
            if (rb.angularDrag > 0)
                body->setAngularVelocity(body->getAngularVelocity() * btScalar(1 / (1 + rb.angularDrag * dt)));
        }
        b->preLin = body->getLinearVelocity();
        b->preAng = body->getAngularVelocity();
        b->preCom = body->getWorldTransform().getOrigin();
    }
    for (auto& up : w.colliders) {
        ColliderRec* c = up.get();
        if (!c->inWorld || !c->object) continue;
        if (c->body) {
            c->object->setWorldTransform(ObjectWorld(c->body) * c->relToBody);
            continue;
        }
        const Transform* t = c->collider->GetTransform();
        Vec3 pos = t->Position();
        Quat rot = t->Rotation();
        if (pos == c->lastPos && rot == c->lastRot) continue;
        Vec3 p;
        Quat r;
        ShapeWorldPose(c, p, r);
        c->object->setWorldTransform(ToBt(p, r));
        c->lastPos = pos;
        c->lastRot = rot;
    }
}

void AfterStep(WorldImpl& w) {
    // Bodies first: clamp, guard, then poses written parents first so children land exactly.
    w.writeOrder.clear();
    for (size_t i = 0; i < w.bodies.size(); ++i) {
        BodyRec* b = w.bodies[i].get();
        if (!b->inWorld) continue;
        Rigidbody& rb = *b->rb;
        btRigidBody* body = b->body.get();
        if (!Finite(body->getWorldTransform()) || !Finite(body->getLinearVelocity()) || !Finite(body->getAngularVelocity())) {
            Log::ErrorF("Physics: the body of \"{}\" reached a non-finite state; put back to its last pose at rest",
                        rb.GetGameObject()->Name());
            body->setWorldTransform(b->lastGood);
            body->setInterpolationWorldTransform(b->lastGood);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
        btVector3 av = body->getAngularVelocity();
        btScalar maxW = std::max(0.0f, rb.maxAngularVelocity);
        if (av.length2() > maxW * maxW) body->setAngularVelocity(av * (maxW / av.length()));
        b->lastGood = body->getWorldTransform();
        if (!rb.isKinematic) w.writeOrder.emplace_back(Depth(rb.GetTransform()), int(i));
    }
    std::sort(w.writeOrder.begin(), w.writeOrder.end());
    for (auto& [depth, i] : w.writeOrder) {
        BodyRec* b = w.bodies[size_t(i)].get();
        btTransform obj = ObjectWorld(b);
        b->rb->GetTransform()->SetPositionAndRotation(FromBt(obj.getOrigin()), glm::normalize(FromBt(obj.getRotation())));
    }
    for (auto& [depth, i] : w.writeOrder) {
        BodyRec* b = w.bodies[size_t(i)].get();
        b->lastPos = b->rb->GetTransform()->Position();
        b->lastRot = b->rb->GetTransform()->Rotation();
    }
    for (auto& up : w.colliders) {
        ColliderRec* c = up.get();
        if (c->inWorld && c->object && c->body) c->object->setWorldTransform(ObjectWorld(c->body) * c->relToBody);
    }
}

}  // namespace

void PhysicsWorld::Simulate(float dt) {
    WorldImpl& w = *impl_;
    if (!(dt > 0) || !std::isfinite(dt)) {
        Log::ErrorF("Physics.Simulate: the interval must be a positive finite number of seconds, got {}", dt);
        return;
    }
    if (w.stepping || w.delivering) {
        Log::Error("Physics.Simulate: called from inside a step or a contact message; ignored");
        return;
    }
    w.stepping = true;
    Sync();
    Refilter(w);
    BeforeStep(w, dt);
    w.solver->BeginStep();
    w.stepDt = btScalar(dt);
    w.world->stepSimulation(btScalar(dt), 0, btScalar(dt));
    ++w.steps;
    AfterStep(w);
    GatherContacts(w);
    w.stepping = false;
    DeliverEvents(w);
}

}  // namespace engine
