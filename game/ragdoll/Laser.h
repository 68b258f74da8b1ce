#pragma once
// Marker: a cutting laser. A body part touching it is cut by the plane holding the laser's up
// axis and the direction of the relative motion, through the contact point.
#include "engine/core/Component.h"

namespace game {

/// A cutting laser (no data).
class Laser final : public engine::Component {
    ZB_COMPONENT(Laser)
};

}  // namespace game
