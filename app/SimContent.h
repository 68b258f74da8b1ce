#pragma once
// Stand-in content of the runner until the game's driver moves in: a drifting object that draws
// from the seeded random source, and a beacon that a routine switches on and off. Together they
// show a run's frame loop, routines, seeded randomness and log all working and repeating.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace app {

/// Moves its object by a random step each frame (scaled by speed).
class Drifter : public engine::Component {
    ZB_COMPONENT(Drifter)
public:
    float speed = 1.0f;
    bool IsSelfRunning() const override { return true; }
    void Reflect(engine::FieldList& f) override;
    void Update() override;
};

/// Switches its first child on and off every interval seconds, logging each change.
class Beacon : public engine::Component {
    ZB_COMPONENT(Beacon)
public:
    float interval = 1.0f;
    void Reflect(engine::FieldList& f) override;
    void Start() override;
    bool IsSelfRunning() const override { return true; }
};

/// Register the stand-in components.
void RegisterSimContent();

}  // namespace app
