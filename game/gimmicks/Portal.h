#pragma once
// One end of a portal pair. A body that enters this portal's trigger comes out of the exit portal
// with its velocity turned as the portals are turned: what runs into the face of one runs out of
// the face of the other. A character (or any tree of bodies) moves whole, keeping its pose.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"

#include <vector>

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

/// Sends what enters its trigger out of its exit portal.
class Portal final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(Portal)
public:
    /// The portal this one leads to (absent: this one only receives).
    engine::Ref<Portal> exit;
    /// Distance in front of this portal's face where bodies sent to it come out, metres.
    float exitOffset = 1.2f;
    /// Bodies sent to this portal come out at least this fast along its face, m/s, so they clear it.
    float minExitSpeed = 2.0f;
    /// Seconds for which a body that came through is not sent again by either portal.
    float cooldownSeconds = 0.6f;
    /// Told when something goes through (on the portal it entered).
    engine::Signal<> onTeleport;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    /// Send the tree of bodies that holds body through to the exit; false when it is not sent
    /// (no exit, kinematic, or just came through).
    bool Send(engine::Rigidbody& body);
    /// Count the cooldowns down by deltaTime (FixedUpdate does this).
    void Advance(float deltaTime);
    /// Whether the tree whose top body's object is root came through lately.
    bool IsCoolingDown(const engine::Transform* root) const;
    /// The object of the outermost body above and including body: a ragdoll's hips.
    static engine::Transform* TreeRoot(engine::Rigidbody& body);

private:
    struct Recent {
        engine::Ref<engine::Transform> root;
        float left = 0;
    };
    void Hold(engine::Transform* root);

    std::vector<Recent> recent;
    std::vector<engine::Rigidbody*> bodies;  // kept, so a send allocates nothing once grown
};

}  // namespace game
