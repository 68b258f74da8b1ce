#pragma once
// Who hears about the contacts of a body part: the ragdoll controller of a living body, which
// passes them on to the character that owns it (player or enemy).
namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace game {

class ManPart;

/// Receiver of one body part's contact events.
class IManPartEventReceiver {
public:
    virtual ~IManPartEventReceiver() = default;
    /// The sender's collider started touching something.
    virtual void OnCollisionEnterPart(ManPart& sender, const engine::Collision& collision) = 0;
    /// The sender entered a trigger volume, or another collider entered the sender's trigger.
    virtual void OnTriggerEnterPart(ManPart& sender, engine::Collider& other) = 0;
    /// The reverse of OnTriggerEnterPart.
    virtual void OnTriggerExitPart(ManPart& sender, engine::Collider& other) = 0;
    /// The sender hit a ground object hard (raised by the motion controller).
    virtual void OnHitGround(ManPart& sender, const engine::Collision& collision) = 0;
};

}  // namespace game
