#pragma once
// The archer enemy's projectile: it floats between the archer's hands while drawn, flies on a
// ballistic arc once fired and deals its damage to the first thing it hits, once per launch.
#include "engine/core/Object.h"
#include "game/player/ArcherBullet.h"

namespace game {

class Enemy;

/// The archer enemy's projectile.
class EnemyArcherBullet final : public ArcherBullet {
    ZB_COMPONENT(EnemyArcherBullet)
public:
    /// Held by owner: not done, at rest, without gravity. Called again when a fired projectile is
    /// drawn anew, so nothing of its flight is left.
    void ManualStart(Enemy* owner);
    /// The first contact with anything but the owner, a dead enemy or another projectile deals
    /// the damage and ends the projectile's harm for this launch.
    void OnContact(engine::Collider& other) override;
    /// The archer that drew it, or null.
    Enemy* Owner() const;

private:
    engine::Ref<Enemy> owner;
};

}  // namespace game
