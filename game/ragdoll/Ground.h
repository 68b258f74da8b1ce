#pragma once
// Marker: a walkable surface. Feet count as grounded over it, and a hard hit on it is reported.
#include "engine/core/Component.h"

namespace game {

/// A walkable surface (no data; its presence is the message).
class Ground final : public engine::Component {
    ZB_COMPONENT(Ground)
};

}  // namespace game
