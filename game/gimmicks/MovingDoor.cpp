/*
 * Keeps one number, openness, moving towards 0 or 1 and derives the door's pose from it. Open,
 * Close and Toggle only set the direction in opening; Advance does the moving, once per physics
 * step, and Apply writes the pose. Each of them calls Remember first, so the closed pose is
 * captured before the door moves.
 */
#include "game/gimmicks/MovingDoor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void MovingDoor::Reflect(engine::FieldList& f) {
    f("openOffset", openOffset);
    f("openRotation", openRotation);
    f("moveSeconds", moveSeconds);
    f("startsOpen", startsOpen);
    f("autoCloseSeconds", autoCloseSeconds);
    f("onOpen", onOpen);
    f("onClose", onClose);
    f.Handler("Open", &MovingDoor::Open);
    f.Handler("Close", &MovingDoor::Close);
    f.Handler("Toggle", &MovingDoor::Toggle);
}

void MovingDoor::Remember() {
    if (remembered) return;
    remembered = true;
    closedPosition = GetTransform()->LocalPosition();
    closedRotation = GetTransform()->LocalRotation();
    // A door that starts open jumps there without emitting onOpen. Its authored pose is still the
    // closed one.
    if (startsOpen) {
        opening = true;
        openness = 1;
        Apply();
    }
}

void MovingDoor::Open() {
    Remember();
    if (opening) return;
    opening = true;
    openFor = 0;
    onOpen.Emit();
}

void MovingDoor::Close() {
    // Before the opening test, because Remember may set that flag: otherwise an early Close on a
    // door that starts open would be lost.
    Remember();
    if (!opening) return;
    opening = false;
    onClose.Emit();
}

void MovingDoor::Toggle() {
    Remember();
    if (opening)
        Close();
    else
        Open();
}

void MovingDoor::FixedUpdate() {
    if (engine::Scene* s = GetGameObject()->GetScene(); s && gate.Advance(*s)) Advance(engine::Time::FixedDeltaTime());
}

void MovingDoor::Advance(float deltaTime) {
    Remember();
    if (!(deltaTime > 0)) return;
    const float before = openness;
    // A share of the full travel: a 0.02 s step with moveSeconds 1 moves 0.02. At 0 or less the
    // door arrives in one step.
    const float rate = moveSeconds > 0 ? deltaTime / moveSeconds : 1.0f;
    openness = engine::math::MoveTowards(openness, opening ? 1.0f : 0.0f, rate);
    // The timer runs only while fully open, and Open resets it; the closing move begins on the
    // next step.
    if (opening && openness >= 1 && autoCloseSeconds > 0) {
        openFor += deltaTime;
        if (openFor >= autoCloseSeconds) Close();
    }
    if (openness != before) Apply();
}

void MovingDoor::Apply() {
    // Eased at both ends, so the door starts and stops softly.
    const float t = openness * openness * (3 - 2 * openness);
    engine::Transform* tr = GetTransform();
    tr->SetLocalPosition(closedPosition + openOffset * t);
    // Multiplied on the right, the turn is about the axes of the closed door, not the parent's.
    tr->SetLocalRotation(closedRotation * engine::math::Slerp(engine::math::Identity, engine::math::Euler(openRotation), t));
}

}  // namespace game
