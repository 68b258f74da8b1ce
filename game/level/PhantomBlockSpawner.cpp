/*
 * Turns a leg's entry into a trigger volume into a small box collider placed relative to that leg.
 * The trigger handler filters the collider, finds the level, retires the leg's earlier block, then
 * builds, starts and registers a new one. From then on the level steps the block, while the map
 * here remembers the latest one per leg.
 */
#include "game/level/PhantomBlockSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/Enemy.h"
#include "game/level/Level.h"
#include "game/level/PhantomBlock.h"
#include "game/ragdoll/ManPart.h"

#include <memory>
#include <string>

namespace game {

void PhantomBlockSpawner::Reflect(engine::FieldList& f) {
    f("debugShowMesh", debugShowMesh);
    f("blockScale", blockScale);
    f("blockOffset", blockOffset);
    f("blockRotation", blockRotation);
    f("timeLimit", timeLimit);
}

// Entries outlive their blocks until the same leg enters again, so a hit in the map is not enough:
// the reference may be empty or the block already vanished.
PhantomBlock* PhantomBlockSpawner::BlockOf(std::int32_t partInstanceId) const {
    auto it = blocks.find(partInstanceId);
    if (it == blocks.end()) return nullptr;
    PhantomBlock* b = it->second.Get();
    return b && !b->IsVanished() ? b : nullptr;
}

void PhantomBlockSpawner::OnTriggerEnter(engine::Collider& other) {
    ManPart* part = other.GetGameObject()->GetComponentInParent<ManPart>();
    if (!part || (part->Type() != ManPart::PartType::LegL && part->Type() != ManPart::PartType::LegR)) return;

    if (!level) level.Reset(GetGameObject()->GetComponentInParent<Level>());
    Level* lv = level.Get();
    // Made once with an identity local pose, so blockScale is taken in the level's own scale.
    if (!container && lv) {
        engine::GameObject* c = engine::GameObject::Create("PhantomBlockContainer", lv->GetTransform(), lv->GetGameObject()->GetScene());
        c->GetTransform()->SetLocalPosition(engine::math::Zero);
        c->GetTransform()->SetLocalRotation(engine::math::Identity);
        c->GetTransform()->SetLocalScale(engine::math::One);
        container.Reset(c);
    }
    if (!lv || !container) return;  // blocks live and are stepped under a level only

    if (Enemy* enemy = part->GetGameObject()->GetComponentInParent<Enemy>(); enemy && enemy->IgnorePhantomBlock()) return;

    const std::int32_t key = part->GetInstanceID();
    // Vanish deactivates the old block at once, so one leg never stands on two blocks from this
    // spawner.
    if (auto it = blocks.find(key); it != blocks.end()) {
        if (PhantomBlock* old = it->second.Get()) old->Vanish();
        blocks.erase(it);
    }
    PhantomBlock* block = SpawnPhantomBlock(container->GetTransform(), *part, blockScale, blockOffset, blockRotation, debugShowMesh);
    blocks[key].Reset(block);
    // Must precede any step by the level: a block with no controller and a countdown of 0 vanishes
    // on its first step. With timeLimit 0.1 and steps of 0.02 s it lasts about five.
    block->ManualStart(*part, timeLimit);
    lv->RegisterPhantomBlock(*block);
}

PhantomBlock* PhantomBlockSpawner::SpawnPhantomBlock(engine::Transform* parent, ManPart& target, const engine::Vec3& scale,
                                                     const engine::Vec3& offset, const engine::Vec3& rotation,
                                                     bool showMesh) {
    engine::Transform* pt = target.GetTransform();
    engine::Scene* scene = parent ? parent->GetGameObject()->GetScene() : target.GetGameObject()->GetScene();
    engine::GameObject* g = engine::GameObject::Create("PhantomBlock_" + std::to_string(target.GetInstanceID()), parent, scene);
    // Placed before its collider enters the world, so that it never appears elsewhere first.
    g->SetActive(false);
    engine::Transform* t = g->GetTransform();
    t->SetPosition(pt->TransformPoint(offset));
    // The extra turn is on the left, so it applies about world axes after the part's own rotation.
    t->SetRotation(engine::math::Euler(rotation) * pt->Rotation());
    t->SetLocalScale(scale);
    // A unit box leaves the size to the transform: scale (1, 0.2, 1) gives a slab 0.2 thick.
    g->AddComponent<engine::BoxCollider>()->SetSize(engine::math::One);
    if (showMesh) {
        // The built-in cube's mesh and look, without a temporary object.
        static const auto cube = std::make_shared<engine::Mesh>(engine::MeshPrimitives::Box(engine::math::One));
        g->AddComponent<engine::MeshFilter>()->SetSharedMesh(cube);
        g->AddComponent<engine::MeshRenderer>();
    }
    auto* block = g->AddComponent<PhantomBlock>();
    g->SetActive(true);
    return block;
}

}  // namespace game
