// The player's steering: the pointer delta, the heading laws of each generation, aim assistance,
// quick turns and the automatic target of the oldest generation. Angles are degrees about world
// up; rotating by a positive angle turns the heading to the right.
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/enemies/Enemy.h"
#include "game/player/Player.h"
#include "game/player/TargetCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::Vec2;
using engine::Vec3;
namespace math = engine::math;
using TriggerType = QuickTurnSettings::TriggerType;

namespace {

// The heading never leads the body by more than this.
constexpr float kMaxLead = 150.0f;

Vec3 Rotate(const Vec3& v, float angleDeg) { return math::AngleAxis(angleDeg, math::Up) * v; }

bool AliveEnemy(const Enemy& e) { return !e.IsDead(); }

}  // namespace

Vec3 Player::CurrentBodyHeading() const {
    // From version 21 on the heading comes from the filtered forward; older versions read the
    // controller directly and fall back to the last heading without one.
    if (cameraSettings.Version() >= 21) return math::HorizontalDirection(denoisedBodyForward);
    const ManControl* c = control.Get();
    return math::HorizontalDirection(c ? c->Forward() : forward);
}

Vec3 Player::DirectionTo(const Vec3& position) const { return math::HorizontalDirection(position - Position()); }

// Compares the horizontal lines from the camera to the enemy and to the player. Zero means both
// are seen in line, whichever way the body faces.
float Player::CameraAngle(const Enemy& enemy, engine::Camera* mainCamera) const {
    // Without a camera the enemy is measured against the filtered body heading instead.
    if (!mainCamera) return math::SignedAngleUp(math::HorizontalDirection(denoisedBodyForward), DirectionTo(enemy.Position()));
    const Vec3 eye = mainCamera->GetTransform()->Position();
    return math::SignedAngleUp(math::HorizontalDirection(enemy.Position() - eye),
                               math::HorizontalDirection(Position() - eye));
}

void Player::CalcPointerDelta(bool pointerDown, bool inPrevPointerDown, const Vec2& pointer, const Vec2& inPrevPointer,
                              Vec2& outPointerDelta, Vec2& inOutPointerDeltaSum) {
    // Movement needs two pressed steps in a row, so the jump from the last release point to a new
    // press never counts as a swipe.
    if (!pointerDown || !inPrevPointerDown) {
        outPointerDelta = Vec2{0, 0};
        inOutPointerDeltaSum = Vec2{0, 0};
        // A press that begins before any frame ended since the last one must not measure its
        // movement against the old press's sum.
        prevUpdatePointerDeltaSum = Vec2{0, 0};
        return;
    }
    const Vec2 m = pointer - inPrevPointer;
    inOutPointerDeltaSum += m;
    // Up to version 15 this is the movement of one step. Later it is everything since the stored
    // sum: if two steps move 0.01 and 0.02 while that sum stays at zero, the second yields 0.03.
    outPointerDelta = cameraSettings.Version() <= 15 ? m : inOutPointerDeltaSum - prevUpdatePointerDeltaSum;
}

Vec3 Player::CalcForward(float deltaTime, bool pointerDown, const Vec2& pointerDelta, float pointerSensitivityX,
                         Enemies& enemies, engine::Camera* mainCamera) {
    const std::int32_t version = cameraSettings.Version();
    float deltaX = pointerDelta.x * pointerSensitivityX;
    // A NaN is neither above nor below a threshold, so it would slip through the comparisons below
    // and end up in the rotation.
    if (!std::isfinite(deltaX)) deltaX = 0;
    const Vec3 c = CurrentBodyHeading();

    Enemy* aimTarget = nullptr;
    if (version >= 16) {
        const AimAssistSettings& aim = cameraSettings.AimAssist();
        // Must come before the searches: FindAimAssistTarget17 and FindAimAssistTarget21 return
        // the held enemy without testing whether it is alive.
        if (Enemy* held = lastAimAssistTarget.Get(); held && held->IsDead()) lastAimAssistTarget.Reset();
        if (version >= 24)
            CheckAimAssistTarget24(deltaTime, aim, deltaX, mainCamera);
        else if (version >= 21)
            CheckAimAssistTarget21(deltaTime, aim, deltaX, mainCamera);
        // Runs before the search, so a quick turn that completes in this step can hand its enemy
        // over as the held target and aim assistance continues without a gap from version 17 on.
        CheckQuickTurnTarget(version, aim.MaxAngle(), pointerDown, c);
        if (!IsQuickTurning()) {
            if (pointerDown && aim.Enable()) {
                if (version >= 21)
                    aimTarget = FindAimAssistTarget21(aim, enemies, deltaX, mainCamera);
                else if (version >= 17)
                    aimTarget = FindAimAssistTarget17(aim, enemies, deltaX, c);
                else
                    aimTarget = FindAimAssistTarget16(aim, enemies, deltaX, c);
            }
            // A swipe is tried only when aim assistance found nothing. The turn it starts already
            // decides the heading of this same step.
            if (!aimTarget && cameraSettings.QuickTurn().Trigger() == TriggerType::SuperSwipe) {
                quickTurnTarget = FindQuickTurnTarget(cameraSettings.QuickTurn(), enemies, deltaX, c);
                if (Enemy* q = quickTurnTarget.Get()) engine::Log::InfoF("QuickTurn! enemy: {}", q->Id());
            }
        }
        // This also stores null, so lifting the finger or running a quick turn releases the held
        // enemy. Versions 21 to 23 are left out: there CheckAimAssistTarget21 or the enemy's death
        // ends the hold.
        if (version <= 20 || version >= 24) lastAimAssistTarget = aimTarget;
    }

    // A quick turn wins and ignores the pointer; next comes the aim target, with the pointer as an
    // offset from its direction. Free steering from version 15 on limits the lead over the body: a
    // lead of 140 plus a movement of 20 gives 160, clamped to 150. Beyond 180 the signed angle
    // would change sign and the turn would flip to the other side.
    Vec3 result;
    if (Enemy* q = quickTurnTarget.Get())
        result = DirectionTo(q->Position());
    else if (aimTarget)
        result = math::Normalized(Rotate(DirectionTo(aimTarget->Position()), deltaX));
    else if (version >= 15)
        result = Rotate(c, std::clamp(deltaX + math::SignedAngleUp(c, forward), -kMaxLead, kMaxLead));
    else
        result = math::Normalized(Rotate(forward, deltaX));
    // Whatever went wrong upstream, the body is never asked to face a non-finite point.
    return math::IsFinite(result) ? result : forward;
}

void Player::UpdateQuickTurnTarget(bool pointerDown, bool inPrevPointerDown, Enemies& enemies) {
    // Only generation 16 and later end a quick turn, so older ones do not start one.
    if (cameraSettings.Version() < 16) return;
    if (cameraSettings.QuickTurn().Trigger() != TriggerType::PointerRelease) return;
    // Passes only in the step where the finger goes up, and leaves a running quick turn alone.
    if (pointerDown || !inPrevPointerDown || IsQuickTurning()) return;
    quickTurnTarget = FindNearestTarget(enemies, math::HorizontalDirection(denoisedBodyForward));
}

Enemy* Player::FindAimAssistTarget16(const AimAssistSettings& settings, Enemies& enemies, float deltaX,
                                     const Vec3& currentForward) {
    // Movement above the threshold gives the player free steering. CalcForward then stores the
    // null, so versions up to 20 also forget the held enemy.
    if (std::fabs(deltaX) > settings.AssistThreshold()) return nullptr;
    Enemy* choice = nullptr;
    // The bound shrinks to the best angle so far. With a MaxAngle of 30 and enemies at 20, 10 and
    // 15 degrees, the first two are taken in turn and the third is refused. Distance is only a
    // limit here.
    float bound = settings.MaxAngle();
    const Vec3 p = Position();
    enemies.ForEach([&](Enemy& e) {
        if (!AliveEnemy(e)) return;
        const float d = glm::distance(e.Position(), p);
        const float a = std::fabs(math::SignedAngleUp(currentForward, DirectionTo(e.Position())));
        if (d < settings.MaxDistance() && a < bound) {
            choice = &e;
            bound = a;
        }
    });
    return choice;
}

Enemy* Player::FindAimAssistTarget17(const AimAssistSettings& settings, Enemies& enemies, float deltaX,
                                     const Vec3& currentForward) {
    if (std::fabs(deltaX) > settings.AssistThreshold()) return nullptr;
    const Vec3 p = Position();
    if (Enemy* held = lastAimAssistTarget.Get()) {
        const float d = glm::distance(held->Position(), p);
        const float a = std::fabs(math::SignedAngleUp(currentForward, DirectionTo(held->Position())));
        // Holding is more lenient than picking, so an enemy at the edge does not flicker in and
        // out. With limits of 10 units and 30 degrees, a held one stays below 15 units and 60
        // degrees.
        if (d < 1.5f * settings.MaxDistance() && a < 2.0f * settings.MaxAngle()) return held;
    }
    Enemy* choice = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    enemies.ForEach([&](Enemy& e) {
        if (!AliveEnemy(e)) return;
        const float d = glm::distance(e.Position(), p);
        const float a = std::fabs(math::SignedAngleUp(currentForward, DirectionTo(e.Position())));
        // The angle is only a limit here; among the enemies inside it, distance decides.
        if (d < settings.MaxDistance() && a < settings.MaxAngle() && d < nearest) {
            choice = &e;
            nearest = d;
        }
    });
    return choice;
}

Enemy* Player::FindAimAssistTarget21(const AimAssistSettings& settings, Enemies& enemies, float deltaX,
                                     engine::Camera* mainCamera) {
    if (std::fabs(deltaX) > settings.AssistThreshold()) {
        // Each step of fast movement restarts the cooldown, even with nothing held. It is counted
        // down in the CheckAimAssistTarget methods while no enemy is held.
        aimAssistCooldown = settings.Cooldown();
        return nullptr;
    }
    // Returned without a distance or angle test; for versions 21 to 23 CheckAimAssistTarget21 has
    // already done that earlier in the step.
    if (Enemy* held = lastAimAssistTarget.Get()) return held;
    if (aimAssistCooldown > 0) return nullptr;
    Enemy* choice = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    const Vec3 p = Position();
    enemies.ForEach([&](Enemy& e) {
        if (!AliveEnemy(e)) return;
        const float d = glm::distance(e.Position(), p);
        if (d < settings.MaxDistance() && std::fabs(CameraAngle(e, mainCamera)) < settings.MaxAngle() && d < nearest) {
            choice = &e;
            nearest = d;
            aimAssistTimeoutCountdown = settings.Timeout();
        }
    });
    return choice;
}

void Player::CheckAimAssistTarget21(float deltaTime, const AimAssistSettings& settings, float deltaX,
                                    engine::Camera* mainCamera) {
    Enemy* held = lastAimAssistTarget.Get();
    if (!held) {
        if (aimAssistCooldown > 0) aimAssistCooldown -= deltaTime;
        return;
    }
    // Fast movement skips this block and drops the enemy at once, without the grace time.
    if (std::fabs(deltaX) <= settings.AssistThreshold()) {
        const float d = glm::distance(held->Position(), Position());
        if (d <= 1.5f * settings.MaxDistance() && std::fabs(CameraAngle(*held, mainCamera)) <= 2.0f * settings.MaxAngle()) {
            // Being inside the widened limits refills the grace time, so only an unbroken spell
            // outside them, longer than Timeout, loses the enemy.
            aimAssistTimeoutCountdown = settings.Timeout();
            return;
        }
        aimAssistTimeoutCountdown -= deltaTime;
        if (!(aimAssistTimeoutCountdown < 0)) return;
    }
    lastAimAssistTarget.Reset();
    aimAssistCooldown = settings.Cooldown();
}

void Player::CheckAimAssistTarget24(float deltaTime, const AimAssistSettings& settings, float deltaX,
                                    engine::Camera* /*mainCamera*/) {
    if (!lastAimAssistTarget.Get()) {
        if (aimAssistCooldown > 0) aimAssistCooldown -= deltaTime;
        return;
    }
    // No distance, angle or timeout test here: a held enemy is dropped only by fast movement,
    // while CalcForward handles death and a lifted finger.
    if (std::fabs(deltaX) > settings.AssistThreshold()) {
        lastAimAssistTarget.Reset();
        aimAssistCooldown = settings.Cooldown();
    }
}

Enemy* Player::FindQuickTurnTarget(const QuickTurnSettings& settings, Enemies& enemies, float deltaX,
                                   const Vec3& currentForward) {
    if (std::fabs(deltaX) <= settings.PointerMoveThreshold()) return nullptr;
    Enemy* choice = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    const Vec3 p = Position();
    enemies.ForEach([&](Enemy& e) {
        if (!AliveEnemy(e)) return;
        const float a = math::SignedAngleUp(currentForward, DirectionTo(e.Position()));
        // A positive movement asks for enemies on the right, a negative one for the left. An enemy
        // exactly ahead has angle zero and fits neither.
        if (!(deltaX > 0 ? a > 0 : a < 0)) return;
        const float d = glm::distance(e.Position(), p);
        // The size of the angle does not matter: an enemy 170 degrees to the right at 2 units
        // beats one at 20 degrees and 5 units.
        if (d < nearest) {
            choice = &e;
            nearest = d;
        }
    });
    return choice;
}

void Player::CheckQuickTurnTarget(std::int32_t /*cameraVersion*/, float maxAngle, bool pointerDown,
                                  const Vec3& currentForward) {
    Enemy* target = quickTurnTarget.Get();
    if (!target) return;
    // Tested before the bow check, so that a dead target is released even during a bow attack and
    // UpdateIfArcher can pick another.
    if (target->IsDead()) {
        quickTurnTarget.Reset();
        return;
    }
    // A drawing bow keeps the body on its target.
    if (archerSettings.Enable() && archerSettings.Valid() && archerMoveState) return;
    // With a maxAngle of 30 the turn is complete within 15 degrees.
    const float completion = maxAngle > 0 ? 0.5f * maxAngle : cameraSettings.QuickTurn().CompletionAngle();
    if (std::fabs(math::SignedAngleUp(currentForward, DirectionTo(target->Position()))) > completion) return;
    // With the finger still down, the enemy passes to aim assistance instead of being let go.
    if (pointerDown) lastAimAssistTarget = target;
    quickTurnTarget.Reset();
}

Enemy* Player::FindNearestTarget(Enemies& enemies, const Vec3& currentForward) {
    Enemy* choice = nullptr;
    float best = std::numeric_limits<float>::infinity();
    enemies.ForEach([&](Enemy& e) {
        if (!AliveEnemy(e)) return;
        const float a = std::fabs(math::SignedAngleUp(currentForward, DirectionTo(e.Position())));
        // Nearest means the smallest angle, to either side. On a tie the enemy visited first
        // stays.
        if (a < best) {
            choice = &e;
            best = a;
        }
    });
    return choice;
}

void Player::UpdateTarget(float deltaTime, Enemies& enemies, TargetCursor* targetCursor) {
    if (Enemy* t = targetEnemy.Get(); t && t->IsDead()) {
        // A dead target is kept for just over half a second before another may replace it.
        retargetingIntervalCount += deltaTime;
        if (retargetingIntervalCount > 0.5f) {
            targetEnemy.Reset();
            retargetingIntervalCount = 0;
            if (targetCursor) targetCursor->Hide();
        }
    }
    // A kept target blocks the search even when another enemy comes closer. After the reset above,
    // the search runs in the same frame.
    if (targetEnemy.Get()) return;
    Enemy* choice = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    const Vec3 p = Position();
    enemies.ForEach([&](Enemy& e) {
        if (!AliveEnemy(e)) return;
        const float d = glm::distance(e.Position(), p);
        if (d < nearest) {
            choice = &e;
            nearest = d;
        }
    });
    targetEnemy = choice;
    if (targetCursor) targetCursor->Show(choice);
}

Vec3 Player::CalcLookPoint13(float pointerSensitivityX) {
    const ManControl* c = control.Get();
    // Here the heading follows the body, not the other way round; without a target the look point
    // lies one unit straight ahead.
    forward = math::HorizontalDirection(c ? c->Forward() : forward);
    const Vec3 p = Position();
    Enemy* target = targetEnemy.Get();
    if (!target) return p + forward;
    // Uses the sum of the whole press as an offset from the target's direction: a sum of 0.1 at
    // sensitivity 300 looks 30 degrees to its right, and a zero sum looks straight at it.
    float turn = pointerDeltaSum.x * pointerSensitivityX;
    if (!std::isfinite(turn)) turn = 0;
    return p + Rotate(DirectionTo(target->Position()), turn);
}

}  // namespace game
