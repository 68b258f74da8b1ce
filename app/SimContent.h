#pragma once
// Stand-in content of the runner until the game's driver moves in: a drifting object that draws
// from the seeded random source, a beacon that a routine switches on and off, and crates that
// report their landings. Together they show the frame loop, routines, physics, seeded
// randomness and the log working and repeating.
#include "engine/core/Component.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/physics/ICollisionReceiver.h"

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

/// Logs each collision its object's body begins, with the impact speed.
class ImpactReporter : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(ImpactReporter)
public:
    /// Impacts slower than this (m/s) are not worth a line.
    float minSpeed = 0.5f;
    void Reflect(engine::FieldList& f) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

/// The runner's driver until the game's own moves in: steps the physics world once per fixed step.
class SimDriver : public engine::FrameDriver {
public:
    void DriverFixedUpdate() override;
};

/// Register the stand-in components.
void RegisterSimContent();

}  // namespace app
