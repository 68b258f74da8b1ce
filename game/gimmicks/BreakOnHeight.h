#pragma once
// Shatters a KrelbyBreakable that falls below a height: a crate knocked off the field breaks on
// its way down instead of falling for ever whole.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class KrelbyBreakable;

/// Breaks its object's breakable below breakHeightThreshold.
class BreakOnHeight final : public engine::Component {
    ZB_COMPONENT(BreakOnHeight)
public:
    /// World height below which the object breaks, metres.
    float breakHeightThreshold = -10;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Finds the object's breakable.
    void Awake() override;
    /// Breaks the object once it is below the threshold.
    void Update() override;
    /// Breaks the breakable at the object's position; without one, warns.
    void BreakObject();

private:
    engine::Ref<KrelbyBreakable> breakable;
};

}  // namespace game
