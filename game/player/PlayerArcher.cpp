// The player's bow attack: while the finger is up and the body stands, it turns to the enemy most
// in front, waits, draws a growing projectile between its hands and fires it on an arc that
// reaches the target, then rests. A press cancels the shot in progress.
#include "engine/core/GameObject.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyArcher.h"
#include "game/level/Level.h"
#include "game/player/Player.h"
#include "game/player/PlayerArcherBullet.h"

#include <algorithm>

namespace game {

using engine::Vec3;
using Motion = ManControl::Motion;

namespace {
// An empty reference is accepted, and the reference is cleared afterwards, so callers may pass a
// shot that was never created.
void DestroyBullet(engine::Ref<PlayerArcherBullet>& bullet) {
    if (PlayerArcherBullet* b = bullet.Get()) engine::Destroy(b->GetGameObject());
    bullet.Reset();
}
}  // namespace

Vec3 Player::CalcFireVelocity(const Vec3& bulletPos, const Vec3& targetPos, float defaultVelocity) {
    return EnemyArcher::CalcFireVelocity(bulletPos, targetPos, defaultVelocity);
}

void Player::UpdateIfArcher(float deltaTime, Enemies& enemies, const Vec3& bodyForward, Motion& motion) {
    const ArcherSettings& s = archerSettings;
    if (!s.Enable()) return;
    // Leaving Idle or losing a hand throws away the whole state, not only the held projectile:
    // wait, charge and remaining rest all start from zero next time.
    if (motion != Motion::Idle || !s.Valid()) {
        if (archerMoveState) DestroyBullet(archerMoveState->ChargingBullet);
        archerMoveState.reset();
        return;
    }
    if (!archerMoveState) archerMoveState.emplace();
    ArcherMoveState& state = *archerMoveState;
    // The target is shared with the steering: CalcForward turns the heading to quickTurnTarget. It
    // is picked before the rest check, so the body can already turn while the bow rests.
    if (!quickTurnTarget.Get()) quickTurnTarget = FindNearestTarget(enemies, bodyForward);
    if (state.IntervalCountdown > 0) {
        state.IntervalCountdown -= deltaTime;
        return;
    }
    Enemy* target = quickTurnTarget.Get();
    if (!target) {
        DestroyBullet(state.ChargingBullet);
        return;
    }
    if (state.WaitTime < s.FireWaitTime()) {
        state.WaitTime += deltaTime;
        // Once the wait time is passed this block is skipped until a shot resets WaitTime, so the
        // charge sound plays at most once per shot.
        if (state.WaitTime > s.FireWaitTime())
            if (Level* l = level.Get()) l->PlayPlayerSound(SE::ArcherCharge, soundName, Position());
        return;
    }
    motion = Motion::ArcherFire;
    state.ChargeTime += deltaTime;
    const Vec3 hold = (s.LeftHand()->Position() + s.RightHand()->Position()) * 0.5f;
    // A charge time of zero counts as fully drawn, which avoids dividing by zero.
    const float r = s.FireChargeTime() > 0 ? std::clamp(state.ChargeTime / s.FireChargeTime(), 0.0f, 1.0f) : 1.0f;
    // Growth is fast at first and slows towards full size: at half charge r is 0.5 and the scale
    // is 1 - 0.5 x 0.5 = 0.75.
    const float scale = 1.0f - (1.0f - r) * (1.0f - r);
    PlayerArcherBullet* bullet = state.ChargingBullet.Get();
    if (!bullet) {
        Level* l = level.Get();
        engine::GameObject* go =
            engine::Instantiate(*s.BulletPrefab(), hold, engine::math::Identity, l ? l->GetTransform() : nullptr);
        bullet = go ? go->GetComponent<PlayerArcherBullet>() : nullptr;
        if (!bullet) {
            // A template without the projectile would be created again every step.
            if (go) engine::Destroy(go);
            archerSettings.enable = false;
            return;
        }
        bullet->ManualStart(this);
        state.ChargingBullet = bullet;
    }
    bullet->SetProps(hold, scale);
    if (!(state.ChargeTime > s.FireChargeTime())) return;
    bullet->Fire(CalcFireVelocity(hold, target->Position(), s.FireVelocityMin()));
    // Room is made before the new shot is added: with five in the list the front one, the oldest,
    // goes first.
    if (archerBullets.size() > static_cast<size_t>(MaxArcherBullets - 1)) {
        DestroyBullet(archerBullets.front());
        archerBullets.erase(archerBullets.begin());
    }
    // The list takes over the projectile before the state lets go of it, so cancelling a later
    // draw cannot destroy one in flight.
    archerBullets.push_back(state.ChargingBullet);
    state.ChargingBullet.Reset();
    state.WaitTime = 0;
    state.ChargeTime = 0;
    state.IntervalCountdown = s.FireIntervalTime();
    if (Level* l = level.Get()) l->PlayPlayerSound(SE::ArcherShoot, soundName, Position());
}

}  // namespace game
