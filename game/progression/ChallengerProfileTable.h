#pragma once
// Pools of flags, names and numbers from which challenger profiles are generated. Its fields
// include sprites, which the rendering layer does not load yet; the ranking code fills it in.
#include "engine/resources/Resource.h"

namespace game {

/// Authored pools of challenger names and flags.
class ChallengerProfileTable : public engine::DataAsset {};

}  // namespace game
