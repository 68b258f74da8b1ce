/*
 * Registers the ragdoll component types, and the two engine drawing components that MeshView adds,
 * with the component registry in one call.
 */
#include "game/ragdoll/RagdollTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/EyeControl.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/Laser.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/ManPart.h"
#include "game/ragdoll/MeshView.h"

namespace game {

// Nothing here discovers types by itself: a new component that must be found through the registry
// needs its own line in this list, as does an engine component added at run time to objects that
// get cloned.
void RegisterRagdollTypes() {
    engine::ComponentRegistry::Register<Man>();
    engine::ComponentRegistry::Register<ManPart>();
    engine::ComponentRegistry::Register<MeshView>();
    // The drawing components MeshView adds: a cut clones a live part with them.
    engine::ComponentRegistry::Register<engine::MeshFilter>();
    engine::ComponentRegistry::Register<engine::MeshRenderer>();
    engine::ComponentRegistry::Register<EyeControl>();
    engine::ComponentRegistry::Register<ManControl0>();
    engine::ComponentRegistry::Register<Ground>();
    engine::ComponentRegistry::Register<Laser>();
    engine::ComponentRegistry::Register<Cutter>();
}

}  // namespace game
