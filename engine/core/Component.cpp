/*
 * Connects a component to its scene through its game object: enabling, disabling and routines are
 * forwarded there, and a component without an object or scene forwards nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

Component::~Component() = default;

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Scene* scene = gameObject_ ? gameObject_->GetScene() : nullptr;
    // The flag is already stored, so only the scene call is skipped here.
    if (!scene || !scene->IsRunning() || !gameObject_->ActiveInHierarchy()) return;
    if (enabled) scene->Enable(this);
    else scene->Disable(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Scene* scene = gameObject_ ? gameObject_->GetScene() : nullptr;
    // Callers get an empty handle when the routine cannot start.
    if (!scene || !scene->IsRunning() || scene->IsTearingDown()) return {};
    return scene->Routines().Start(std::move(routine), gameObject_, this);
}

void Component::StopAllRoutines() {
    Scene* scene = gameObject_ ? gameObject_->GetScene() : nullptr;
    if (scene) scene->Routines().StopAll(this);
}

}  // namespace engine
