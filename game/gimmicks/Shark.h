#pragma once
// A shark that patrols its water: an ObjectMover on the same object swims it round its path
// (facing its travel); when a character wades in the water within chaseRadius it leaves the path
// and swims at them, and whatever character is at its mouth gets bitten, through area damage,
// once every biteInterval. Its path resumes from wherever the chase left it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/gimmicks/PhysicsStepGate.h"

#include <array>

namespace engine {
class Collider;
}

namespace game {

class Buoyancy;

/// Bites the characters that its mouth reaches and chases the ones in its water.
class Shark final : public engine::Component {
    ZB_COMPONENT(Shark)
public:
    /// The water it swims in (optional: without it, it never leaves its path).
    engine::Ref<Buoyancy> water;
    /// The mouth, in the object's frame.
    engine::Vec3 mouth{0, 0, 1.2f};
    /// Reach of a bite around the mouth, metres.
    float biteRadius = 0.9f;
    /// Strength of a bite at the edge of its reach.
    float bitePowerMin = 60;
    /// Strength of a bite at the mouth.
    float bitePowerMax = 160;
    /// Seconds between two bites.
    float biteInterval = 1.5f;
    /// Characters in the water this near (horizontally) are chased, metres (0: never).
    float chaseRadius = 6;
    /// Chase speed, m/s.
    float chaseSpeed = 3.5f;
    /// Turn rate while chasing, degrees per second.
    float chaseTurnSpeed = 240;
    /// Told on every bite.
    engine::Signal<> onBite;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;

    /// One step of deltaTime: chase or patrol, then bite when it can (FixedUpdate does it).
    void Advance(float deltaTime);
    /// The mouth in world space.
    engine::Vec3 MouthPosition() const;
    /// Bite now if a character is at its mouth and the last bite is long enough ago; true if it bit.
    bool TryBite();
    /// Whether it is chasing someone now.
    bool IsChasing() const { return chasing; }
    /// Bites so far.
    int BiteCount() const { return bites; }

private:
    bool FindPrey(engine::Vec3& outTarget);
    void Chase(const engine::Vec3& target, float deltaTime);

    float biteCooldown = 0;
    bool chasing = false;
    int bites = 0;
    std::array<engine::Collider*, 64> hits{};
    PhysicsStepGate gate;
};

}  // namespace game
