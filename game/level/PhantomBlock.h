#pragma once
// A phantom block as the level drives it. The blocks' own behaviour comes with their spawner;
// the level only keeps the registered ones stepped.
#include "engine/core/Component.h"

namespace game {

/// A block that the level steps once per physics step after the enemies.
class PhantomBlock : public engine::Component {
    ZB_COMPONENT(PhantomBlock)
public:
    /// One physics step.
    virtual void ManualFixedUpdate(float /*deltaTime*/) {}
};

}  // namespace game
