/*
 * Deals damage to one collider or to all those in a sphere, and breaks a mesh object into rigid
 * fragments. Both damage paths end in ApplyDamageInner, which hands the power to a player or an
 * enemy, or else pushes the body. The area path collects its hits in a buffer at file level that
 * Initialize sizes and every blast reuses. Breaking goes from BreakObject through BreakMesh, which
 * cuts the mesh by random planes, to InstantiateFragment, which builds a body for each piece.
 */
#include "game/gimmicks/GimmickUtilities.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"
#include "game/enemies/Enemy.h"
#include "game/mesh/MeshCutZ.h"
#include "game/mesh/Plane.h"
#include "game/player/Player.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace game {

using engine::Collider;
using engine::Rigidbody;
using engine::Vec3;

namespace {

// The overlap query's buffer, and handles to its entries: a damage handler that destroys a
// collider at once must not leave the walk holding a dead pointer.
std::vector<Collider*> raycastCache;
std::vector<engine::Ref<Collider>> raycastCacheRefs;

constexpr float kMinDirectionLength = 0.00001f;

// A vector too short to have a usable direction becomes zero rather than being divided by a length
// near 0.
Vec3 NormalizedOrZero(const Vec3& v) {
    const float len = glm::length(v);
    return len > kMinDirectionLength ? v / len : Vec3{0, 0, 0};
}

}  // namespace

void GimmickUtilities::Initialize() {
    // Both buffers get the same size because an index in one stands for the same hit in the other.
    raycastCache.assign(RaycastCacheSize, nullptr);
    raycastCacheRefs.assign(RaycastCacheSize, nullptr);
}

std::span<Collider* const> GimmickUtilities::RaycastCache() { return raycastCache; }

void GimmickUtilities::ApplyDamage(Collider& target, const Vec3& power) {
    bool ignorePlayer = false;
    // With a single target there are no repeats to filter, so both sets are null.
    ApplyDamageInner(target, power, ignorePlayer, nullptr, nullptr);
}

void GimmickUtilities::ApplyAreaDamage(const Vec3& position, float radius, float powerMin, float powerMax) {
    // Power falls from powerMax at the centre to powerMin at the edge, so swapped arguments are
    // put in order first.
    if (powerMin > powerMax) std::swap(powerMin, powerMax);
    ApplyAreaDamage(position, radius, [radius, powerMin, powerMax](float d) {
        // A radius of 0 puts everything found at the edge (0/0 would make the power NaN).
        const float t = radius > 0 ? std::clamp(d / radius, 0.0f, 1.0f) : 1.0f;
        // With powers 2 to 10 and radius 4, a distance of 1 gives 10 - 8 * 0.25 = 8. The clamp
        // matters because a collider can touch the sphere while its origin lies outside.
        return powerMax + (powerMin - powerMax) * t;
    });
}

void GimmickUtilities::ApplyAreaDamage(const Vec3& position, float radius, const std::function<float(float)>& powerCalc) {
    if (raycastCache.empty()) {
        engine::Log::Warning("GimmickUtilities: area damage before Initialize; allocating the buffer now");
        Initialize();
    }
    const int count = engine::Physics::OverlapSphereNonAlloc(position, radius, raycastCache);
    // Every handle is taken before the first damage call, since that call may already destroy a
    // later entry.
    for (int i = 0; i < count; ++i) raycastCacheRefs[static_cast<size_t>(i)].Reset(raycastCache[static_cast<size_t>(i)]);

    // These three last for one blast: a ragdoll has many colliders, but its owner is to be hurt
    // once, by the first one in the query's order.
    bool ignorePlayer = false;
    std::unordered_set<std::int32_t> ignoreEnemies;
    std::unordered_set<const Rigidbody*> ignoreTargets;
    for (int i = 0; i < count; ++i) {
        Collider* collider = raycastCacheRefs[static_cast<size_t>(i)].Get();
        if (!collider) continue;
        // The collider's own origin, not its body's or its nearest point.
        const Vec3 offset = collider->GetTransform()->Position() - position;
        const float d = glm::length(offset);
        // A collider right at the centre has no direction, so it gets zero power but still counts
        // as hit.
        const Vec3 direction = d > kMinDirectionLength ? offset / d : Vec3{0, 0, 0};
        const float strength = powerCalc(d);
        ApplyDamageInner(*collider, direction * strength, ignorePlayer, &ignoreEnemies, &ignoreTargets);
    }
    // Leaves no pointers to this blast's colliders behind for readers of RaycastCache.
    for (int i = 0; i < count; ++i) {
        raycastCache[static_cast<size_t>(i)] = nullptr;
        raycastCacheRefs[static_cast<size_t>(i)].Reset();
    }
}

void GimmickUtilities::ApplyDamageInner(Collider& target, const Vec3& power, bool& inOutIgnorePlayer,
                                        std::unordered_set<std::int32_t>* ignoreEnemies,
                                        std::unordered_set<const Rigidbody*>* ignoreTargets) {
    Rigidbody* body = target.AttachedRigidbody();
    // Colliders without a body, such as fixed scenery, take no damage.
    if (!body) return;
    engine::GameObject* owner = body->GetGameObject();
    // The player is looked for first, so a body below both a Player and an Enemy counts as the
    // player's. Neither gets an impulse here; their OnDamage decides what the power does.
    if (Player* player = owner->GetComponentInParent<Player>()) {
        if (!inOutIgnorePlayer) {
            player->OnDamage(power);
            inOutIgnorePlayer = true;
        }
        return;
    }
    if (Enemy* enemy = owner->GetComponentInParent<Enemy>()) {
        // The insert fails for an Id already hurt in this blast, which ends the call.
        if (ignoreEnemies && !ignoreEnemies->insert(enemy->Id()).second) return;
        enemy->OnDamage(power);
        return;
    }
    // A loose body made of several colliders is pushed once, not once for each collider.
    if (ignoreTargets && !ignoreTargets->insert(body).second) return;
    body->AddForce(power, Rigidbody::ForceMode::Impulse);
}

std::vector<Rigidbody*> GimmickUtilities::BreakObject(Rigidbody& target, int fragmentCountMin, int fragmentCountMax,
                                                      const MaterialPtr& cutFaceMaterial) {
    std::vector<Rigidbody*> fragments;
    ValidateRange(fragmentCountMin, fragmentCountMax);
    engine::GameObject* object = target.GetGameObject();
    auto* filter = object->GetComponent<engine::MeshFilter>();
    auto* renderer = object->GetComponent<engine::MeshRenderer>();
    auto* collider = object->GetComponent<engine::MeshCollider>();
    // Returns an empty list and leaves the object whole if a part needed for cutting is absent;
    // callers can tell from the empty list that nothing broke.
    if (!filter || !renderer || !collider || !filter->SharedMesh()) return fragments;

    // One set of material copies shared by this break's fragments, the cut face last.
    std::vector<MaterialPtr> materials;
    materials.reserve(renderer->materials.size() + 1);
    for (const MaterialPtr& m : renderer->materials) materials.push_back(m ? m->Copy() : nullptr);
    materials.push_back(cutFaceMaterial);
    // With two materials on the renderer the cut face gets index 2, the slot just filled. The
    // cutter writes the new faces to that submesh, so the two must agree.
    const int cutFaceSubMeshIndex = static_cast<int>(materials.size()) - 1;

    const int count = engine::Random::Range(fragmentCountMin, fragmentCountMax);
    engine::Transform* t = object->GetTransform();
    // The world scale only steers the cuts; the pieces stay in the mesh's own space.
    const std::vector<MeshPtr> pieces = BreakMesh(filter->SharedMesh(), t->LossyScale(), count, cutFaceSubMeshIndex);

    const Vec3 position = t->Position();
    const engine::Quat rotation = t->Rotation();
    // The local scale is enough because the fragments go under the same parent.
    const Vec3 scale = t->LocalScale();
    // BreakMesh may give up early and return fewer pieces than asked for.
    const int made = std::min(count, static_cast<int>(pieces.size()));
    fragments.reserve(static_cast<size_t>(std::max(made, 0)));
    for (int j = 0; j < made; ++j)
        fragments.push_back(InstantiateFragment(t->Parent(), pieces[static_cast<size_t>(j)], materials, position, scale,
                                                rotation, target.Mass() / static_cast<float>(count)));
    // Out of the world at once, so that the fragments never meet the solid they replace.
    object->SetActive(false);
    engine::Destroy(object);
    return fragments;
}

// Takes the oldest mesh from the front of the queue and adds its halves at the back, so pieces are
// cut in turn and not one of them over and over. The queue holds splits + 1 meshes throughout:
// asking for 3 splits goes from 1 mesh to 2, 3 and then 4.
std::vector<GimmickUtilities::MeshPtr> GimmickUtilities::BreakMesh(const MeshPtr& target, const Vec3& scale, int count,
                                                                  int cutFaceSubMeshIndex) {
    std::deque<MeshPtr> queue;
    if (!target) return {};
    queue.push_back(target);
    // Asking for no split leaves the mesh whole (counting up to 0 or less would never stop).
    // A mesh that no plane splits (all of it on one point, or a zero scale) makes no progress:
    // the number of cuts is bounded, and what was made by then is the result.
    const long long maxCuts = count > 0 ? 8LL * count + 8 : 0;
    int splits = 0;
    for (long long cuts = 0; splits < count && !queue.empty(); ++cuts) {
        if (cuts == maxCuts) {
            engine::Log::Warning("GimmickUtilities.BreakMesh: the mesh does not split; " + std::to_string(splits) +
                                 " of " + std::to_string(count) + " cuts made");
            break;
        }
        MeshPtr mesh;
        TryDequeue(queue, mesh);
        // Scaling the random direction makes the plane tend to cross the longer axes: at scale (4,
        // 1, 1) normals lean towards x, so a long plank is cut across its length.
        const Vec3 normal = NormalizedOrZero(engine::Random::InsideUnitSphere() * scale);
        const Plane plane = Plane::FromNormalAndPoint(normal, mesh->Bounds().center);
        auto front = std::make_shared<engine::Mesh>();
        auto back = std::make_shared<engine::Mesh>();
        MeshCutZ::Cut(*mesh, plane, cutFaceSubMeshIndex, *front, *back);
        // An empty front takes one off and a filled back adds one, so a plane that misses the mesh
        // leaves splits unchanged, and only two filled halves count as a split.
        if (front->VertexCount() > 0) queue.push_back(front);
        else --splits;
        if (back->VertexCount() > 0) {
            queue.push_back(back);
            ++splits;
        }
    }
    return {queue.begin(), queue.end()};
}

Rigidbody* GimmickUtilities::InstantiateFragment(engine::Transform* parent, const MeshPtr& mesh,
                                                 const std::vector<MaterialPtr>& materials, const Vec3& position,
                                                 const Vec3& scale, const engine::Quat& rotation, float mass) {
    engine::Scene* scene = parent ? parent->GetGameObject()->GetScene() : nullptr;
    engine::GameObject* g = engine::GameObject::Create("Fragment", parent, scene);
    // Built inactive, so that the body enters the world once, with its shape and mass.
    g->SetActive(false);
    engine::Transform* t = g->GetTransform();
    // Position and rotation are those of the broken object in the world, so the pieces, still in
    // its mesh space, appear exactly where they were.
    t->SetPosition(position);
    t->SetLocalScale(scale);
    t->SetRotation(rotation);
    g->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    g->AddComponent<engine::MeshRenderer>()->materials = materials;
    auto* collider = g->AddComponent<engine::MeshCollider>();
    collider->SetConvex(true);
    collider->SetSharedMesh(mesh);
    auto* body = g->AddComponent<Rigidbody>();
    body->SetUseGravity(true);
    body->SetMass(mass);
    g->SetActive(true);
    return body;
}

void GimmickUtilities::ValidateRange(float& inOutMin, float& inOutMax) {
    if (inOutMax < inOutMin) std::swap(inOutMin, inOutMax);
}

void GimmickUtilities::ValidateRange(int& inOutMin, int& inOutMax) {
    if (inOutMax < inOutMin) std::swap(inOutMin, inOutMax);
    // Equal ends are widened so that the range is never empty: 4 and 4 become 4 and 5. The float
    // overload leaves equal ends as they are.
    if (inOutMax <= inOutMin) inOutMax = inOutMin + 1;
}

}  // namespace game
