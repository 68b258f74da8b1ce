#pragma once
// What the ragdoll controller tells a gimmick its body touched. The gimmick component implements
// it; the controller finds it on the touched object or an ancestor.
#include "engine/core/Math.h"

namespace game {

class ManControl;

/// A level object that reacts when a ragdoll runs into it.
class IGimmickHitReceiver {
public:
    virtual ~IGimmickHitReceiver() = default;
    /// attacker's body touched this gimmick; velocity is the relative velocity of the latest
    /// contact in the reported step. Called at most once per physics step per ragdoll.
    virtual void OnHitMan(ManControl& attacker, const engine::Vec3& velocity) = 0;
};

}  // namespace game
