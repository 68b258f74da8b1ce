#pragma once
// The eyes of a ragdoll. Each eye turns towards the look target under a rotation PID (the output
// read as a turn rate), within a cone around the head's forward. The lids close for a blink at
// random intervals, take the flash material while the body flashes, and during a shock the lids
// shut and the eyes spin.
#include "engine/core/Component.h"
#include "engine/core/FieldList.h"
#include "engine/core/Math.h"
#include "engine/resources/Material.h"
#include "game/ragdoll/MeshView.h"
#include "game/ragdoll/PidControllerQ.h"
#include "game/ragdoll/PidSettings.h"

#include <array>
#include <memory>

namespace game {

/// Eyes and eyelids driven by the ragdoll controller.
class EyeControl final : public engine::Component {
    ZB_COMPONENT(EyeControl)
public:
    // Authored.
    /// Eye objects that turn (left, right); either may be absent.
    engine::Ref<engine::Transform> eyeL, eyeR;
    /// Lid objects shown while closed (left, right); either may be absent.
    engine::Ref<MeshView> lidL, lidR;
    /// Gains of the eye turn.
    PidSettings rotationPid{8, 0, 0.05f};
    /// Largest angle between an eye's gaze and the head's forward, degrees.
    float maxLookAngle = 35;
    /// Range of the time between blinks, seconds.
    float blinkIntervalMin = 2;
    float blinkIntervalMax = 5;
    /// How long a blink keeps the lids shut, seconds.
    float blinkDuration = 0.12f;
    /// Spin rate of the eyes during a shock, degrees per second.
    float shockSpinSpeed = 900;

    void Reflect(engine::FieldList& f) override;

    /// Remembers the rest poses and opens the eyes.
    void ManualStart();
    /// Turns the eyes towards lookTargetPosition (world) by one physics step.
    void ManualFixedUpdate(float deltaTime, const engine::Vec3& lookTargetPosition);
    /// Blinks, and counts flash and shock down, by one frame.
    void ManualUpdate(float deltaTime);
    /// Lid looks: normal and flashing.
    void SetMaterial(std::shared_ptr<engine::Material> lidDefault, std::shared_ptr<engine::Material> lidFlash);
    /// Lids take the flash material for seconds.
    void StartFlash(float seconds);
    /// Lids shut and eyes spin for time seconds.
    void Shock(float time);

    /// True while the lids are shut (blink or shock).
    bool LidsClosed() const { return blinkCountDown_ > 0 || shockCountDown_ > 0; }
    /// Remaining shock time, seconds.
    float ShockCountDown() const { return shockCountDown_; }

private:
    void ApplyLids();
    engine::Transform* Eye(int i) const { return i == 0 ? eyeL.Get() : eyeR.Get(); }
    MeshView* Lid(int i) const { return i == 0 ? lidL.Get() : lidR.Get(); }

    std::array<PidControllerQ, 2> pids_{PidControllerQ(PidSettings{}), PidControllerQ(PidSettings{})};
    std::array<engine::Quat, 2> restLocal_{engine::math::Identity, engine::math::Identity};
    std::shared_ptr<engine::Material> lidDefault_, lidFlash_;
    float nextBlink_ = 3;
    float blinkCountDown_ = 0;
    float flashCountDown_ = 0;
    float shockCountDown_ = 0;
    float shockAngle_ = 0;
    bool started_ = false;
};

}  // namespace game
