#pragma once
// The physics world of one running scene, with its own gravity, collision matrix and trigger
// setting. Made with the scene's first rigid body, collider or joint (or the first ask), owned by
// the scene and freed with it; stepped only by whoever drives the scene.
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/DebugShape.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

#include <memory>
#include <span>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class CharacterJoint;

namespace physics_detail {
struct WorldImpl;
struct QuerySpec;
}

class PhysicsWorld final : public SceneExtension {
public:
    /// The world of a scene, made when the scene has none yet.
    static PhysicsWorld& Of(Scene& scene);

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The scene this world belongs to.
    Scene& GetScene() const { return *scene_; }

    /// Gravity of this world, (0, -9.81, 0) by default.
    Vec3 Gravity() const;
    /// Set gravity; a non-finite vector is refused with an error.
    void SetGravity(const Vec3& g);
    /// What UseGlobal means for this world's queries: true (the default) reports triggers.
    bool QueriesHitTriggers() const;
    /// Set what UseGlobal means for this world's queries.
    void SetQueriesHitTriggers(bool hit);
    /// Let colliders on layers a and b pass through each other (or collide again). All pairs
    /// collide by default; the matrix is read at every step.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    /// Whether colliders on layers a and b pass through each other.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    /// Advance by exactly dt seconds in one step, then deliver the contact messages of the step.
    /// The one way to step a world.
    void Simulate(float dt);
    /// Steps taken so far.
    long StepCount() const;

    /// Every collider along a ray, nearest first, into results (see Physics::RaycastNonAlloc).
    int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                        float maxDistance = Physics::Infinity, unsigned layerMask = Physics::DefaultRaycastLayers,
                        Physics::QueryTriggerInteraction triggers = Physics::QueryTriggerInteraction::UseGlobal,
                        const Transform* ignoreRoot = nullptr);
    /// Every collider a swept sphere touches, nearest first (see Physics::SphereCastNonAlloc).
    int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> results,
                           float maxDistance = Physics::Infinity, unsigned layerMask = Physics::DefaultRaycastLayers,
                           Physics::QueryTriggerInteraction triggers = Physics::QueryTriggerInteraction::UseGlobal,
                           const Transform* ignoreRoot = nullptr);
    /// Every collider touching or inside a sphere, in world order (see Physics::OverlapSphereNonAlloc).
    int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                              unsigned layerMask = Physics::AllLayers,
                              Physics::QueryTriggerInteraction triggers = Physics::QueryTriggerInteraction::UseGlobal,
                              const Transform* ignoreRoot = nullptr);

    /// The shapes of every collider with their world poses, appended to out (debug drawing).
    void CollectDebugShapes(std::vector<DebugShape>& out);

    /// Counts of what the world holds (tests, reports).
    int BodyCount() const;
    int ColliderCount() const;
    int JointCount() const;

    // Entry and exit of components (engine internal).
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);
    void JointChanged(CharacterJoint& joint);
    /// Bring the Bullet side up to date with the components (done before steps and queries).
    void Sync();
    physics_detail::WorldImpl& Impl() { return *impl_; }

private:
    explicit PhysicsWorld(Scene& scene);
    int RaycastResolved(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results, float maxDistance,
                        const physics_detail::QuerySpec& q);
    bool HitsTriggers(Physics::QueryTriggerInteraction q) const;
    Scene* scene_;
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
