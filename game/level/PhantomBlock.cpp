#include "game/level/PhantomBlock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ragdoll/ManControl.h"
#include "game/ragdoll/ManPart.h"

namespace game {

void PhantomBlock::ManualStart(ManPart& target, float timeLimit) {
    manControl.Reset(target.GetGameObject()->GetComponentInParent<ManControl>());
    countDown = timeLimit;
}

void PhantomBlock::ManualFixedUpdate(float deltaTime) {
    if (vanished) return;
    countDown -= deltaTime;
    ManControl* control = manControl.Get();
    if (countDown <= 0 || !control || control->PrevMotion() == ManControl::Motion::None) Vanish();
}

void PhantomBlock::Vanish() {
    if (vanished) return;
    vanished = true;
    // Out of the world now: the physics step that follows must not find the foot on it.
    GetGameObject()->SetActive(false);
    engine::Destroy(GetGameObject());
}

}  // namespace game
