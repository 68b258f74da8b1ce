#pragma once
#include "game/ragdoll/LowPassFilterBase.h"

namespace game {

/// Moving average of scalars; set up by LowPassFilter after default construction.
class LowPassFilter1 : public LowPassFilterBase<float> {
public:
    /// Until LowPassFilter is called this is a one-frame window, passing inputs through.
    LowPassFilter1() = default;

    /// Sets up a window of frames entries (below 1 becomes 1), all initialValue.
    void LowPassFilter(int frames, float initialValue) { Init(frames, initialValue); }
};

}  // namespace game
