#pragma once
// Bullet-side records of the physics world. Included only by engine/physics sources.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/DebugShape.h"
#include "engine/physics/JointConstraint.h"
#include "engine/physics/JointSolver.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <glm/mat3x3.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class CharacterJoint;
class PhysicsWorld;

namespace physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform ToBt(const Vec3& p, const Quat& r) { return btTransform(ToBt(r), ToBt(p)); }

/// A shape as a collider builds it, with its mass properties and its debug description.
struct ShapeBuild {
    std::unique_ptr<btCollisionShape> shape;
    // Triangle data a mesh shape points into; owned here so it outlives the shape.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    /// Pose of the shape's frame in the collider object's frame (metres; object scale applied).
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    /// Solid volume (0 for triangle meshes), centroid and inertia per unit mass about the
    /// centroid, both in the shape's frame.
    float volume = 0;
    Vec3 centroid{0, 0, 0};
    glm::mat3 inertiaPerMass{0.0f};
    /// Triangle meshes cannot be carried by a rigid body.
    bool concave = false;
    DebugShape debug;
};

struct BodyRec;

/// The user data of every Bullet collision object the world owns.
struct ObjectRec {
    enum class Kind { Body = 0, Static = 1, Trigger = 2 };
    Kind kind = Kind::Static;
    BodyRec* body = nullptr;       // the body (Body) or the body a trigger rides on
    struct ColliderRec* single = nullptr;  // the collider of a Static or Trigger object
};

struct ColliderRec {
    Ref<Collider> ref;
    Collider* collider = nullptr;
    int seq = 0;
    ShapeBuild build;
    bool built = false;
    bool broken = false;  // shape could not be built: left out until changed
    BodyRec* body = nullptr;  // attached body, null when static
    int childIndex = -1;      // index in the body's compound
    // Own collision object for statics and triggers.
    std::unique_ptr<btCollisionObject> object;
    ObjectRec objectRec;
    bool inWorld = false;
    bool trigger = false;  // as built
    // Pose of the shape frame in the body object's frame (attached triggers follow with it).
    btTransform relToBody = btTransform::getIdentity();
    // Last world pose of a static collider's object, to notice moves.
    Vec3 lastPos{0, 0, 0};
    Quat lastRot{1, 0, 0, 0};
    // The layer its broadphase pairs were filtered with, and whether its ignored pairs changed
    // since: either makes the world find its pairs again before the next step.
    int filteredLayer = 0;
    bool refilter = false;
    // Whether the collider has ignored pairs (kept with them), so that the broadphase filter reads
    // the collider's list only then.
    bool ignores = false;
};

struct JointRec;

struct BodyRec {
    // What a controller's step and a query's filter read of every body, first and together: the
    // record takes two cache lines of such a read instead of five.
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dirty = true;
    btTransform comLocal = btTransform::getIdentity();  // principal frame in the object's frame
    Vec3 principal{1, 1, 1};  // principal moments of inertia as last built
    Rigidbody* rb = nullptr;
    ObjectRec objectRec;
    Ref<Rigidbody> ref;
    int seq = 0;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRec*> children;  // compound children, in compound order
    std::vector<ColliderRec*> triggers;  // triggers riding on this body
    std::vector<ColliderRec*> leftOut;   // colliders of this body whose shape could not be built
    std::vector<BodyRec*> noCollide;     // bodies joined without collision
    // The outermost object at or above this body's that holds a body of the world: bodies with the
    // same one form a body tree (a ragdoll). Worked out again whenever bodies enter or leave.
    const Transform* treeRoot = nullptr;
    Vec3 lastPos{0, 0, 0};
    Quat lastRot{1, 0, 0, 0};
    bool placed = false;
    // Velocities as the step began, for the relative velocity of new contacts.
    btVector3 preLin{0, 0, 0}, preAng{0, 0, 0}, preCom{0, 0, 0};
    btTransform lastGood = btTransform::getIdentity();
    // Mass properties as last built (with principal above).
    Vec3 com{0, 0, 0};
    Quat principalRotation{1, 0, 0, 0};
};

struct JointRec {
    Ref<CharacterJoint> ref;
    CharacterJoint* joint = nullptr;
    int seq = 0;
    BodyRec* own = nullptr;
    BodyRec* connected = nullptr;
    std::unique_ptr<JointConstraint> constraint;
    JointWarmCache warm;
    bool dirty = true;
};

/// A pair of colliders touching at the end of a step.
struct PairState {
    std::uint64_t key = 0;  // (lower seq << 32) | higher seq
    Ref<Collider> a, b;     // a has the lower seq
    ColliderRec* ra = nullptr;
    ColliderRec* rb = nullptr;
    bool trigger = false;
};

/// A message waiting for delivery after the step.
struct Event {
    enum class Kind { TriggerExit = 0, CollisionEnter = 1, TriggerEnter = 2 };
    Kind kind = Kind::CollisionEnter;
    std::uint64_t key = 0;
    Ref<Collider> a, b;
    Vec3 relativeVelocity{0, 0, 0};  // b minus a
    int firstPoint = 0, pointCount = 0;
    bool cancelled = false;
    int sidesStarted = 0;  // 1 once a's side is being told, 2 once b's is
};

class DynamicsWorld;

struct WorldImpl {
    PhysicsWorld* owner = nullptr;
    // Settings of this world.
    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    std::array<std::uint32_t, 32> ignoreMatrix{};  // bit b of row a: layers a and b pass through

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<Broadphase> broadphase;
    std::unique_ptr<JointSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;  // a DynamicsWorld (PhysicsWorld.cpp)
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<BodyRec>> bodies;       // entry order
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    int nextSeq = 1;
    bool structureDirty = true;
    // The collision matrix changed since the broadphase filtered the pairs.
    bool refilterAll = false;
    // Something a Sync must see changed: set wherever a body, collider or joint is marked, so that
    // the many Syncs of queries and accessors between steps cost nothing.
    bool syncNeeded = true;
    long steps = 0;
    // Length of the running step, for the joints' choice of limit rows.
    btScalar stepDt = 0;

    std::vector<PairState> pairs;      // touching pairs, sorted by key
    std::vector<PairState> newPairs;   // scratch
    struct Touch {
        std::uint64_t key;
        ColliderRec* a;
        ColliderRec* b;
        const btManifoldPoint* point;
        bool aIsBody0;
        int order;
    };
    std::vector<Touch> touches;
    std::vector<Event> events;
    std::vector<ContactPoint> eventPoints;
    size_t deliveryCursor = 0;
    bool delivering = false;
    bool stepping = false;
    int deliveryDepth = 0;
    // One receiver list per nesting level of delivery (a handler's removal tells exits at once).
    // A deque, so that a deeper level added during a walk leaves the outer lists where they are.
    std::deque<std::vector<Ref<Component>>> receiverScratch;
    std::vector<ContactPoint> mirrorScratch;
    std::vector<std::pair<int, int>> writeOrder;
    btSphereShape querySphere{0.5};
    btCollisionObject queryObject;

    // Queries' scratch.
    std::vector<RaycastHit> hitScratch;
    std::vector<ColliderRec*> overlapScratch;
    std::vector<const btDbvtNode*> walkScratch;  // the sphere sweep's walk of the broadphase trees
};

/// The collider a contact or hit on an object's part stands for (null when none).
ColliderRec* ColliderOfPart(const btCollisionObject* object, int index);
/// Whether colliders on two layers touch under a world's matrix.
bool LayersCollide(const WorldImpl& w, int a, int b);
/// Whether two colliders may touch (matrix, ignored pairs, same body, joined bodies).
bool ShouldCollide(const WorldImpl& w, const ColliderRec* a, const ColliderRec* b);
/// Whether two colliders may ever make a contact that is used, as the broadphase filter asks it:
/// the matrix and ignored pairs, and no trigger meets a body of its own body tree (the bodies
/// under the outermost rigid body above it: a character's tackle trigger and its own limbs).
bool PairMayBeUsed(const WorldImpl& w, const ColliderRec* a, const ColliderRec* b);
/// What a query reports: layers, triggers, and the hierarchy it leaves out (null: none).
struct QuerySpec {
    unsigned mask = 0;
    bool triggers = false;
    const Transform* ignoreRoot = nullptr;
};
/// Whether transform t is root or lies below it.
bool IsAtOrBelow(const Transform* t, const Transform* root);
/// Whether a query reports the collider.
bool QueryAccepts(const ColliderRec* c, const QuerySpec& q);

}  // namespace physics_detail
}  // namespace engine
