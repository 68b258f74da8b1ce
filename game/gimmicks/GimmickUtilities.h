#pragma once
// The gimmicks' shared toolbox: damage to one collider or to everything in a sphere (with a
// linear fall-off and once per character or body per explosion), breaking a rigid object into
// fragments by repeated random plane cuts, and the range checks these use. Damage is a vector:
// its direction is the push, its length the strength.
#include "engine/core/Math.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

namespace engine {
class Collider;
class Material;
class Mesh;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

/// Static damage and breaking helpers (no instances).
class GimmickUtilities {
public:
    using MaterialPtr = std::shared_ptr<engine::Material>;
    using MeshPtr = std::shared_ptr<engine::Mesh>;

    /// Slots of the area-damage result buffer; further overlaps of one explosion are dropped.
    static constexpr int RaycastCacheSize = 1024;

    GimmickUtilities() = delete;

    /// Allocates the area-damage buffer. The driver calls it once at start-up.
    static void Initialize();
    /// The area-damage buffer (empty before Initialize).
    static std::span<engine::Collider* const> RaycastCache();

    /// One power to whatever owns target, with no de-duplication.
    static void ApplyDamage(engine::Collider& target, const engine::Vec3& power);
    /// Damage to everything within radius of position, falling linearly from the larger of the
    /// two powers at the centre to the smaller at radius.
    static void ApplyAreaDamage(const engine::Vec3& position, float radius, float powerMin, float powerMax);
    /// Damage to everything within radius of position, of strength powerCalc(distance).
    static void ApplyAreaDamage(const engine::Vec3& position, float radius, const std::function<float(float)>& powerCalc);
    /// The damage step shared by both: the player once while inOutIgnorePlayer is false (then set),
    /// an enemy once per id in ignoreEnemies, a plain body one impulse per entry in ignoreTargets;
    /// a null set means no de-duplication of that kind.
    static void ApplyDamageInner(engine::Collider& target, const engine::Vec3& power, bool& inOutIgnorePlayer,
                                 std::unordered_set<std::int32_t>* ignoreEnemies,
                                 std::unordered_set<const engine::Rigidbody*>* ignoreTargets);

    /// Replaces target's object by fragments cut from its mesh (count drawn from
    /// [fragmentCountMin, fragmentCountMax)) and destroys it. Returns the fragments' bodies; empty,
    /// with the object untouched, when it lacks a mesh filter, renderer, mesh collider or mesh.
    static std::vector<engine::Rigidbody*> BreakObject(engine::Rigidbody& target, int fragmentCountMin,
                                                       int fragmentCountMax, const MaterialPtr& cutFaceMaterial);
    /// Cuts target count times by random planes through the pieces' box centres (normals shaped
    /// by scale); normally count + 1 pieces. A count of 0 or less returns target whole.
    static std::vector<MeshPtr> BreakMesh(const MeshPtr& target, const engine::Vec3& scale, int count,
                                          int cutFaceSubMeshIndex);
    /// A physical fragment named "Fragment" under parent, showing mesh with materials, with a
    /// convex collider of it and a body with gravity and mass.
    static engine::Rigidbody* InstantiateFragment(engine::Transform* parent, const MeshPtr& mesh,
                                                  const std::vector<MaterialPtr>& materials,
                                                  const engine::Vec3& position, const engine::Vec3& scale,
                                                  const engine::Quat& rotation, float mass);

    /// Swaps the two when max < min.
    static void ValidateRange(float& inOutMin, float& inOutMax);
    /// Swaps the two when max < min, then raises max to min + 1 if needed: max is always above min
    /// (an exclusive upper bound).
    static void ValidateRange(int& inOutMin, int& inOutMax);
    /// Removes the front of queue into outValue; false, with outValue reset, when it is empty.
    template <class T>
    static bool TryDequeue(std::deque<T>& queue, T& outValue) {
        if (queue.empty()) {
            outValue = T{};
            return false;
        }
        outValue = std::move(queue.front());
        queue.pop_front();
        return true;
    }
};

}  // namespace game
