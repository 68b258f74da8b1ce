#pragma once
// Marker: a blade. A body part touching it is cut by the plane whose normal is the blade's up
// axis, through the blade's origin.
#include "engine/core/Component.h"

namespace game {

/// A cutting blade (no data).
class Cutter final : public engine::Component {
    ZB_COMPONENT(Cutter)
};

}  // namespace game
