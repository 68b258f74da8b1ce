#pragma once
// A level object that turns a ragdoll's touch into an event. Which handlers hear it is level data:
// a template lists onHit's listeners as object paths and handler names, so a blade, a button or a
// door reacts without code that knows the gimmick.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Signal.h"
#include "game/ragdoll/IGimmickHitReceiver.h"

namespace game {

class ManControl;

/// Tells its onHit listeners when a ragdoll runs into it.
class Gimmick final : public engine::Component, public IGimmickHitReceiver {
    ZB_COMPONENT(Gimmick)
public:
    /// One touch as the listeners hear it; made fresh for every notification.
    struct GimmickEventArgs {
        /// The gimmick that was touched.
        Gimmick* Sender = nullptr;
        /// The ragdoll whose body part touched it.
        ManControl* Attacker = nullptr;
        /// Relative velocity of that ragdoll's latest contact with the gimmick in the reported step.
        engine::Vec3 Velocity{0, 0, 0};
    };

    /// Listeners of a touch, in the order authored (may be empty).
    engine::Signal<const GimmickEventArgs&> onHit;

    /// Authored fields: the onHit listeners.
    void Reflect(engine::FieldList& f) override;
    /// Tells every onHit listener of the touch; without listeners nothing happens.
    void OnHitMan(ManControl& attacker, const engine::Vec3& velocity) override;
};

}  // namespace game
