#pragma once
// The physics world of one running scene. Created when the scene's first rigid body, collider or
// joint enters, freed when the last one leaves; stepped only by whoever drives the scene.
#include "engine/core/Math.h"
#include "engine/physics/DebugShape.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

#include <memory>
#include <span>
#include <vector>

namespace engine {

class Scene;
class Collider;
class Rigidbody;
class CharacterJoint;

namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld {
public:
    /// The world of a scene, or null when the scene has none.
    static PhysicsWorld* Of(const Scene* scene);
    /// The world of a scene, made when missing (engine internal: components enter through it).
    static PhysicsWorld* For(Scene& scene);

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The scene this world belongs to.
    Scene& GetScene() const { return *scene_; }

    /// Advance by exactly dt seconds in one step, then deliver the contact messages of the step.
    void Simulate(float dt);
    /// Steps taken so far.
    long StepCount() const;

    /// Queries; see Physics for their meaning. Triggers are resolved already (true: report them).
    int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                        float maxDistance, unsigned layerMask, bool hitTriggers);
    int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> results,
                           float maxDistance, unsigned layerMask, bool hitTriggers);
    int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, unsigned layerMask,
                              bool hitTriggers);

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
    void ReleaseIfEmpty();
    Scene* scene_;
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
