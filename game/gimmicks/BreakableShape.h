#pragma once
// Breakables are authored with a generated mesh (a box, a sphere) and no collider of their own:
// the mesh is made when the filter wakes, so the convex collider that breaking needs is built from
// it here, before it joins the world.
namespace engine {
class GameObject;
class MeshCollider;
}  // namespace engine

namespace game {

/// The object's mesh collider, made convex from its mesh filter's mesh when it has none (or giving
/// an existing one without a mesh that mesh); null when the object has no mesh to give.
engine::MeshCollider* EnsureBreakableCollider(engine::GameObject& object);

}  // namespace game
