#pragma once
// A door (a gate, a bridge, a wall) that slides and turns between its closed pose and an open one
// when told, through the Open, Close and Toggle handlers that buttons and gimmicks bind to. It
// sits on an object with a kinematic rigid body, so that it pushes what it moves into.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "game/gimmicks/PhysicsStepGate.h"

namespace game {

/// Moves between its closed pose and closed pose + openOffset / openRotation.
class MovingDoor final : public engine::Component {
    ZB_COMPONENT(MovingDoor)
public:
    /// Where the open door stands, from the closed pose, in the parent's frame, metres.
    engine::Vec3 openOffset{0, 3, 0};
    /// Turn of the open door from the closed pose, Euler degrees (a hinged door).
    engine::Vec3 openRotation{0, 0, 0};
    /// Seconds to open or close all the way.
    float moveSeconds = 1.0f;
    /// Open from the start.
    bool startsOpen = false;
    /// Above 0: close again this many seconds after it has opened.
    float autoCloseSeconds = 0;
    /// Told when it starts opening.
    engine::Signal<> onOpen;
    /// Told when it starts closing.
    engine::Signal<> onClose;

    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    void FixedUpdate() override;

    /// Start opening (nothing when it is open or opening).
    void Open();
    /// Start closing (nothing when it is closed or closing).
    void Close();
    /// Open when closed or closing, close when open or opening.
    void Toggle();
    /// Advance by deltaTime (FixedUpdate does this once per physics step).
    void Advance(float deltaTime);
    /// Heading for open.
    bool IsOpening() const { return opening; }
    /// How far open, 0 (closed) to 1 (open).
    float Openness() const { return openness; }

private:
    void Remember();
    void Apply();

    bool remembered = false;
    bool opening = false;
    float openness = 0;
    float openFor = 0;  // time spent fully open
    engine::Vec3 closedPosition{0, 0, 0};  // local
    engine::Quat closedRotation{1, 0, 0, 0};
    PhysicsStepGate gate;
};

}  // namespace game
