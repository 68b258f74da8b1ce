#pragma once
// The action a pressable button runs to set a bomb off at once, whatever state its countdown is in.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/gimmicks/IButtonAction.h"

namespace game {

class Bomb;

/// Detonates targetBomb when its button is pressed.
class TriggerBombExplosion final : public engine::Component, public IButtonAction {
    ZB_COMPONENT(TriggerBombExplosion)
public:
    /// The bomb to detonate.
    engine::Ref<Bomb> targetBomb;

    /// Authored fields and the handler "OnButtonPressed".
    void Reflect(engine::FieldList& f) override;
    /// Explodes the bomb if it still exists; no target, or one that already went, does nothing.
    void OnButtonPressed() override;
};

}  // namespace game
