/*
 * Destroys the children of a transform and logs the error for a chunk length below 1.
 */
#include "game/flow/Utilities.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace game {

void Utilities::DestroyAllChildren(engine::Transform* transform) {
    if (!transform) return;
    // Counting down keeps the indices still to visit valid even if a child leaves the list.
    for (int i = transform->ChildCount() - 1; i >= 0; --i)
        if (engine::Transform* child = transform->GetChild(i)) engine::Destroy(child->GetGameObject());
}

void Utilities::ReportBadChunkCount(int count) {
    engine::Log::ErrorF("Utilities.Chunk: the run length must be at least 1, got {}; nothing is yielded", count);
}

}  // namespace game
