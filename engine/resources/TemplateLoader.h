#pragma once
// The template format: one object tree in JSON (comments allowed).
//
//     {
//       "base": "Characters/Humanoid",        // optional: start from another template
//       "name": "Player0", "active": true, "layer": "Default",
//       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//       "components": [ { "type": "Rigidbody", "mass": 32 } ],
//       "children": [ { "name": "Head", ... } ]
//     }
//
// Rotations are Euler degrees [x, y, z] (applied z, x, y) or a quaternion [x, y, z, w].
// References to objects of the same tree are paths of names from the root ("" is the root,
// "Hips/ThighL"); a component reference names the object that holds the component.
// An event (a Signal field) lists its bindings: [{ "target": "Doors/Left", "handler": "Open" }]
// calls the handler "Open" that the first fitting component type at that path registered.
// Over a base, "children" merge by "name" and "components" by "type" (the n-th of a type over the
// n-th of the same type); anything new is appended and plain members are replaced.
#include "engine/core/FieldList.h"

#include <string>

namespace engine {

class GameObject;
class Scene;

/// Merge an overriding template JSON onto its base (both already without "base").
Json MergeTemplateJson(const Json& base, const Json& over);

/// Build the tree of a template JSON (its base already merged) under parent in scene.
/// Throws LoadError.
GameObject* BuildTemplateTree(const Json& j, Scene& scene);

}  // namespace engine
