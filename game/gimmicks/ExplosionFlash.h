#pragma once
// The look of a blast: its object grows from startScale to endScale and its material fades out
// over lifetime seconds of game time, then the object is destroyed. Effect templates carry it.
#include "engine/core/Component.h"

namespace game {

/// A growing, fading flash that removes itself.
class ExplosionFlash final : public engine::Component {
    ZB_COMPONENT(ExplosionFlash)
public:
    /// Uniform scale at the start.
    float startScale = 0.5f;
    /// Uniform scale at the end.
    float endScale = 6;
    /// Seconds until the object is destroyed.
    float lifetime = 0.6f;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Takes its own copy of the material, so that fading touches no other object.
    void Awake() override;
    /// Grows, fades, and destroys the object at the end of its life.
    void Update() override;

    /// Seconds since the flash began.
    float Age() const { return age; }

private:
    float age = 0;
    float startAlpha = 1;
};

}  // namespace game
