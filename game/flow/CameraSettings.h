#pragma once
// Camera, steering assistance and shake. `version` selects the behaviour generation that the
// camera, steering, aiming and enemy code branch on.
#include "engine/core/Math.h"
#include "game/flow/AimAssistSettings.h"
#include "game/flow/CameraVibrationSettings.h"
#include "game/flow/QuickTurnSettings.h"

#include <cstdint>

namespace game {

/// Camera placement, smoothing, shake and the steering aids that go with the camera generation.
class CameraSettings {
public:
    /// Behaviour generation of camera, steering and aiming.
    std::int32_t Version() const { return version; }
    /// Camera position relative to the player, in metres.
    const engine::Vec3& Offset() const { return offset; }
    /// Window length of the player-position and body-forward low-pass filters.
    std::int32_t DenoiseFrames() const { return denoiseFrames; }
    /// Camera position smoothing of the newer cameras.
    float PositionSmoothing() const { return positionSmoothing; }
    /// Camera rotation smoothing.
    float RotationSmoothing() const { return rotationSmoothing; }
    /// Shake when the player hits.
    const game::CameraVibrationSettings& AttackVibration() const { return attackVibration; }
    /// Shake when the player is hit.
    const game::CameraVibrationSettings& DamageVibration() const { return damageVibration; }
    /// Steering aim assistance.
    const game::AimAssistSettings& AimAssist() const { return aimAssist; }
    /// Quick turn towards a target.
    const game::QuickTurnSettings& QuickTurn() const { return quickTurn; }

    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("version", version);
        f("offset", offset);
        f("denoiseFrames", denoiseFrames);
        f("positionSmoothing", positionSmoothing);
        f("rotationSmoothing", rotationSmoothing);
        f("attackVibration", attackVibration);
        f("damageVibration", damageVibration);
        f("aimAssist", aimAssist);
        f("quickTurn", quickTurn);
    }

private:
    std::int32_t version = 0;
    engine::Vec3 offset{0.0f, 2.0f, -3.0f};
    std::int32_t denoiseFrames = 10;
    float positionSmoothing = 0.0f;
    float rotationSmoothing = 0.0f;
    game::CameraVibrationSettings attackVibration;
    game::CameraVibrationSettings damageVibration;
    game::AimAssistSettings aimAssist;
    game::QuickTurnSettings quickTurn;
};

}  // namespace game
