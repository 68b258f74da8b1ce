#pragma once
// The player's arrow: it floats between the hands while drawn, flies on a ballistic arc once
// fired and deals area damage to the first thing it touches that is not its shooter.
#include "engine/core/Object.h"
#include "game/player/ArcherBullet.h"

namespace game {

class Player;

/// The player's projectile.
class PlayerArcherBullet final : public ArcherBullet {
    ZB_COMPONENT(PlayerArcherBullet)
public:
    /// Held by owner: not done, at rest, without gravity.
    void ManualStart(Player* owner);
    /// The first contact with anything not of the owner deals the damage; the owner's own body
    /// is passed by.
    void OnContact(engine::Collider& other) override;
    /// The shooter, or null.
    Player* Owner() const;

private:
    engine::Ref<Player> owner;
};

}  // namespace game
