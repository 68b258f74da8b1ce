#pragma once
#include "engine/core/Math.h"
#include "game/ragdoll/LowPassFilterBase.h"

namespace game {

/// Moving average of 2D vectors.
class LowPassFilter2 : public LowPassFilterBase<engine::Vec2> {
public:
    /// A one-frame window holding zero, which passes every input through unchanged.
    LowPassFilter2() = default;
    /// A window of frames entries (below 1 becomes 1), all initialValue.
    LowPassFilter2(int frames, engine::Vec2 initialValue) : LowPassFilterBase(frames, initialValue) {}
};

}  // namespace game
