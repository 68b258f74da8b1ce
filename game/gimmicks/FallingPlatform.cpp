/*
 * Runs a platform through a cycle of resting, shaking and falling. A collision or the Trigger
 * handler starts it, and Advance, called through the step gate, counts one shared countdown down,
 * first to the drop and then to the return. Without a rigid body the states and signals still run,
 * but nothing makes the platform fall.
 */
#include "game/gimmicks/FallingPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/ManPart.h"

#include <cmath>

namespace game {

void FallingPlatform::Reflect(engine::FieldList& f) {
    f("fallDelay", fallDelay);
    f("returnDelay", returnDelay);
    f("shakeAmplitude", shakeAmplitude);
    f("charactersOnly", charactersOnly);
    f("onShake", onShake);
    f("onFall", onFall);
    f("onReturn", onReturn);
    f.Handler("Trigger", &FallingPlatform::Trigger);
}

void FallingPlatform::OnCollisionEnter(const engine::Collision& collision) {
    const engine::Rigidbody* other = collision.rigidbody;
    if (!other || other->IsKinematic()) return;
    if (charactersOnly && !other->GetGameObject()->GetComponent<ManPart>()) return;
    Trigger();
}

void FallingPlatform::Remember() {
    // The pose is taken once, at the first trigger, and serves every later cycle. It is local, so
    // a platform under a moving parent returns to its place on that parent.
    if (remembered) return;
    restPosition = GetTransform()->LocalPosition();
    restRotation = GetTransform()->LocalRotation();
    remembered = true;
}

void FallingPlatform::Trigger() {
    // Further contacts while it shakes or falls must not restart the countdown.
    if (state != State::Resting) return;
    Remember();
    state = State::Shaking;
    countdown = fallDelay;
    shakeTime = 0;
    onShake.Emit();
}

void FallingPlatform::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Advance(engine::Time::FixedDeltaTime());
}

void FallingPlatform::PutBack() {
    engine::Transform* t = GetTransform();
    t->SetLocalPosition(restPosition);
    t->SetLocalRotation(restRotation);
}

void FallingPlatform::Advance(float deltaTime) {
    if (!(deltaTime > 0) || state == State::Resting) return;
    engine::Rigidbody* body = GetGameObject()->GetComponent<engine::Rigidbody>();
    countdown -= deltaTime;
    if (state == State::Shaking) {
        shakeTime += deltaTime;
        if (countdown > 0) {
            // A quick side-to-side tremble that grows towards the drop.
            const float grow = fallDelay > 0 ? 1 - countdown / fallDelay : 1;
            // With fallDelay 0.6 and 0.15 s left, grow is 0.75, so an amplitude of 0.04 reaches
            // 0.03.
            const float s = shakeAmplitude * grow * std::sin(shakeTime * 60.0f);
            GetTransform()->SetLocalPosition(restPosition + engine::Vec3(s, 0, -s * 0.5f));
            return;
        }
        // Takes off the last shake offset, so the drop starts from the rest pose.
        PutBack();
        if (body) {
            body->SetIsKinematic(false);
            body->SetVelocity(engine::math::Zero);
            body->SetAngularVelocity(engine::math::Zero);
        }
        state = State::Falling;
        countdown = returnDelay;
        // The state is already Falling here, so a listener that calls Trigger is ignored.
        onFall.Emit();
        return;
    }
    if (countdown > 0) return;
    if (body) {
        // Clears the speed of the fall before the body turns kinematic and is moved back.
        body->SetVelocity(engine::math::Zero);
        body->SetAngularVelocity(engine::math::Zero);
        body->SetIsKinematic(true);
    }
    PutBack();
    // Set before onReturn, so a listener may call Trigger and start the next cycle at once.
    state = State::Resting;
    onReturn.Emit();
}

}  // namespace game
