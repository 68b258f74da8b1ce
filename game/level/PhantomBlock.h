#pragma once
// A short-lived invisible box under a running character's foot, made by a phantom-block zone.
// The level steps it once per physics step after the enemies; it goes when its time is up or when
// its character stops moving under control (stunned, dead, not driven).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class ManControl;
class ManPart;

/// One block under one leg; stepped by the level.
class PhantomBlock : public engine::Component {
    ZB_COMPONENT(PhantomBlock)
public:
    /// The controller of the leg's character (found among the part's ancestors).
    engine::Ref<ManControl> manControl;
    /// Seconds of life left.
    float countDown = 0;

    /// Takes the leg's controller and the lifetime.
    void ManualStart(ManPart& target, float timeLimit);
    /// One physics step: counts down, and goes when the time is up or the character is out of control.
    virtual void ManualFixedUpdate(float deltaTime);
    /// Takes the block out of the world at once and destroys it at the frame's end.
    void Vanish();
    /// True once the block has vanished (its object may still exist until the frame ends).
    bool IsVanished() const { return vanished; }

private:
    bool vanished = false;
};

}  // namespace game
