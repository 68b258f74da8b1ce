/*
 * Keeps the gaze, blink, flash and shock state of a pair of eyes and writes it to the eye
 * rotations and lid objects. ManualStart has to run first, because both updates return early until
 * the rest rotations are stored. ManualUpdate advances the timers and the spin angle;
 * ManualFixedUpdate reads them and either spins the eyes or steers them to the target. Changes to
 * the lids go through ApplyLids, which derives their look from the countdowns.
 */
#include "game/ragdoll/EyeControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

namespace game {

using engine::Quat;
using engine::Vec3;

void EyeControl::Reflect(engine::FieldList& f) {
    f("eyeL", eyeL);
    f("eyeR", eyeR);
    f("lidL", lidL);
    f("lidR", lidR);
    f("rotationPid", rotationPid);
    f("maxLookAngle", maxLookAngle);
    f("blinkIntervalMin", blinkIntervalMin);
    f("blinkIntervalMax", blinkIntervalMax);
    f("blinkDuration", blinkDuration);
    f("shockSpinSpeed", shockSpinSpeed);
}

void EyeControl::ManualStart() {
    for (int i = 0; i < 2; ++i) {
        pids_[static_cast<size_t>(i)].SetSettings(rotationPid);
        pids_[static_cast<size_t>(i)].ResetError();
        // The authored pose is the zero point for both the gaze and the shock spin, so it must be
        // taken before anything turns the eye.
        if (engine::Transform* e = Eye(i)) restLocal_[static_cast<size_t>(i)] = e->LocalRotation();
        if (MeshView* lid = Lid(i)) lid->ManualStart();
    }
    nextBlink_ = engine::Random::Range(blinkIntervalMin, blinkIntervalMax);
    started_ = true;
    ApplyLids();
}

void EyeControl::ManualFixedUpdate(float deltaTime, const Vec3& lookTargetPosition) {
    if (!started_) return;
    engine::Transform* head = GetTransform()->Parent() ? GetTransform()->Parent() : GetTransform();
    // World rotations are products up the hierarchy: each is taken once and reused.
    const Quat headRot = head->Rotation();
    const Vec3 headForward = headRot * engine::math::Forward;
    for (int i = 0; i < 2; ++i) {
        engine::Transform* eye = Eye(i);
        if (!eye) continue;
        const size_t k = static_cast<size_t>(i);
        engine::Transform* eyeParent = eye->Parent();
        const Quat parentRot = eyeParent ? (eyeParent == head ? headRot : eyeParent->Rotation()) : engine::math::Identity;
        if (shockCountDown_ > 0) {
            // The eyes spin in opposite directions from their rest poses, and the PID is not
            // advanced meanwhile.
            eye->SetLocalRotation(restLocal_[k] * engine::math::AngleAxis(shockAngle_ * (i == 0 ? 1.0f : -1.0f),
                                                                         engine::math::Forward));
            continue;
        }
        // Gaze direction held inside the cone around the head's forward.
        Vec3 gaze = engine::math::Normalized(lookTargetPosition - eye->Position());
        // A target exactly at the eye gives no direction, so the eye looks straight ahead.
        if (gaze == engine::math::Zero) gaze = headForward;
        const float angle = engine::math::Angle(headForward, gaze);
        // Slerp by the ratio lands on the cone's edge: at 70 degrees off with a limit of 35, the
        // factor is 0.5 and the gaze ends 35 degrees from forward.
        if (angle > maxLookAngle && angle > 0) gaze = engine::math::Slerp(headForward, gaze, maxLookAngle / angle);
        const Quat target = engine::math::LookRotation(gaze, headRot * engine::math::Up) * restLocal_[k];
        const Quat now = eyeParent ? parentRot * eye->LocalRotation() : eye->LocalRotation();
        // The PID output (axis times degrees) is the turn rate for this step.
        const Vec3 rate = pids_[k].Update(now, target, deltaTime);
        // The rate is in degrees per second, so a rate of 100 over a 0.02 s step turns the eye 2
        // degrees.
        const float step = glm::length(rate) * deltaTime;
        if (step <= 0) continue;
        Quat turned = engine::math::AngleAxis(step, rate) * now;
        // A step that would leave the eye farther from the target than before lands on the target
        // instead.
        if (engine::math::Angle(turned, target) > engine::math::Angle(now, target)) turned = target;  // no overshoot
        // The turn was computed in world space; the parent's inverse brings it back to local.
        eye->SetLocalRotation(glm::inverse(parentRot) * turned);
    }
}

void EyeControl::ManualUpdate(float deltaTime) {
    if (!started_) return;
    if (blinkCountDown_ > 0) blinkCountDown_ -= deltaTime;
    nextBlink_ -= deltaTime;
    if (nextBlink_ <= 0) {
        blinkCountDown_ = blinkDuration;
        // The next interval runs from the start of this blink, so it includes the time the lids
        // are shut.
        nextBlink_ = engine::Random::Range(blinkIntervalMin, blinkIntervalMax);
    }
    if (flashCountDown_ > 0) flashCountDown_ -= deltaTime;
    if (shockCountDown_ > 0) {
        shockCountDown_ -= deltaTime;
        shockAngle_ += shockSpinSpeed * deltaTime;
        // Runs once, on the frame the shock ends: the eyes return to rest and the next shock
        // starts its spin from zero.
        if (shockCountDown_ <= 0) {
            shockAngle_ = 0;
            for (int i = 0; i < 2; ++i)
                if (engine::Transform* e = Eye(i)) e->SetLocalRotation(restLocal_[static_cast<size_t>(i)]);
        }
    }
    ApplyLids();
}

void EyeControl::SetMaterial(std::shared_ptr<engine::Material> lidDefault, std::shared_ptr<engine::Material> lidFlash) {
    lidDefault_ = std::move(lidDefault);
    lidFlash_ = std::move(lidFlash);
    ApplyLids();
}

void EyeControl::StartFlash(float seconds) {
    flashCountDown_ = seconds;
    ApplyLids();
}

void EyeControl::Shock(float time) {
    shockCountDown_ = time;
    ApplyLids();
}

// Objects and materials are touched only when they differ from the wanted state, so calling this
// every frame is cheap. Without a flash material the default one stays on, and with neither the
// lid keeps its own.
void EyeControl::ApplyLids() {
    const bool closed = LidsClosed();
    const auto& material = flashCountDown_ > 0 && lidFlash_ ? lidFlash_ : lidDefault_;
    for (int i = 0; i < 2; ++i) {
        MeshView* lid = Lid(i);
        if (!lid) continue;
        if (lid->GetGameObject()->ActiveSelf() != closed) lid->GetGameObject()->SetActive(closed);
        if (material && (lid->materials.size() != 1 || lid->materials[0] != material)) lid->SetMaterials({material});
    }
}

}  // namespace game
