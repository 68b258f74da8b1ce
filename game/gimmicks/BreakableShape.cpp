/*
 * Gives a breakable object a mesh collider, reusing the one it has or building a convex one from
 * its filter's mesh.
 */
#include "game/gimmicks/BreakableShape.h"

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"

#include <memory>

namespace game {

engine::MeshCollider* EnsureBreakableCollider(engine::GameObject& object) {
    auto* filter = object.GetComponent<engine::MeshFilter>();
    // The filter may not have made its mesh yet; without this step there would be nothing to shape
    // the collider from.
    if (filter && !filter->SharedMesh()) filter->BuildPrimitive();
    std::shared_ptr<engine::Mesh> mesh = filter ? filter->SharedMesh() : nullptr;
    if (auto* existing = object.GetComponent<engine::MeshCollider>()) {
        if (!existing->SharedMesh() && mesh) existing->SetSharedMesh(mesh);
        return existing;
    }
    if (!mesh) return nullptr;
    auto collider = std::make_unique<engine::MeshCollider>();
    collider->convex = true;
    collider->SetSharedMesh(mesh);
    return static_cast<engine::MeshCollider*>(object.Attach(std::move(collider)));
}

}  // namespace game
