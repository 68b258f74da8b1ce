/*
 * Trigger events keep the inside list up to date, and Advance weighs that list once per world
 * step. The result drives the pressed state first, with its signals, and then the pad, which
 * follows pressed at its own rate.
 */
#include "game/gimmicks/PressableButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void PressableButton::Reflect(engine::FieldList& f) {
    f("pressMass", pressMass);
    f("releaseDelay", releaseDelay);
    f("latch", latch);
    f("pad", pad);
    f("travel", travel);
    f("travelSeconds", travelSeconds);
    f("onPressed", onPressed);
    f("onReleased", onReleased);
}

void PressableButton::OnTriggerEnter(engine::Collider& other) { inside.Enter(other); }
void PressableButton::OnTriggerExit(engine::Collider& other) { inside.Exit(other); }

void PressableButton::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Advance(engine::Time::FixedDeltaTime());
}

void PressableButton::Advance(float deltaTime) {
    if (!(deltaTime > 0)) return;
    // The count is tested too, or a pressMass of 0 would hold an empty button down.
    const bool weighed = inside.Count() > 0 && inside.TotalMass() >= pressMass;
    if (weighed) {
        // Refilled on each weighed step, so weight that returns within the delay keeps it down
        // without a second onPressed.
        releaseLeft = releaseDelay;
        if (!pressed) {
            pressed = true;
            onPressed.Emit();
        }
    } else if (pressed && !latch) {
        releaseLeft -= deltaTime;
        if (releaseLeft <= 0) {
            pressed = false;
            onReleased.Emit();
        }
    }
    engine::Transform* p = pad.Get();
    if (!p) return;
    // The rest position is taken before the pad is first moved; each later position is measured
    // from it, so errors do not add up.
    if (!padRemembered) {
        padRest = p->LocalPosition();
        padRemembered = true;
    }
    const float full = travel > 0 ? travel : 0.0f;
    // With the defaults and a step of 0.02 s this is 0.06 * 0.02 / 0.12 = 0.01 m, six steps to
    // sink. Without a travel time the pad goes all the way in one step.
    const float rate = travelSeconds > 0 ? full * deltaTime / travelSeconds : full;
    const float before = padDepth;
    padDepth = engine::math::MoveTowards(padDepth, pressed ? full : 0.0f, rate);
    if (padDepth != before) p->SetLocalPosition(padRest - engine::Vec3(0, padDepth, 0));
}

}  // namespace game
