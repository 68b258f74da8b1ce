#pragma once
#include "engine/core/Math.h"
#include "game/ragdoll/LowPassFilterBase.h"

namespace game {

/// Moving average of 3D vectors.
class LowPassFilter3 : public LowPassFilterBase<engine::Vec3> {
public:
    /// A one-frame window holding zero, which passes every input through unchanged.
    LowPassFilter3() = default;
    /// A window of frames entries (below 1 becomes 1), all initialValue.
    LowPassFilter3(int frames, engine::Vec3 initialValue) : LowPassFilterBase(frames, initialValue) {}
};

}  // namespace game
