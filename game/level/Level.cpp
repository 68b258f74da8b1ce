#include "game/level/Level.h"

#include "engine/render/Camera.h"
#include "engine/resources/AssetField.h"
#include "game/enemies/Enemy.h"
#include "game/flow/Main.h"
#include "game/level/PhantomBlock.h"
#include "game/player/Player.h"

#include <algorithm>
#include <cmath>

namespace game {

float Level::CameraVibrationState::CurrentSize() const {
    if (!(Time > 0)) return 0;
    const float r = std::clamp(Count / Time, 0.0f, 1.0f);
    return Size * (1 - r) * (1 - r);
}

void Level::Reflect(engine::FieldList& f) {
    f("fieldPrefabName", fieldPrefabName);
    f("skyboxOverride", skyboxOverride);
    f("fogColor", fogColor);
    f("enableOpaqueTexture", enableOpaqueTexture);
    f("disableSkinButton", disableSkinButton);
    f("forceNextOnFailure", forceNextOnFailure);
    f("unlockAvatarId", unlockAvatarId);
    f("challengerInfo", challengerInfo);
}

Player* Level::GetPlayer() const { return player.Get(); }
engine::Camera* Level::MainCamera() const { return mainCamera.Get(); }

void Level::PlayPlayerSound(SE se, const std::string& name, const engine::Vec3& position) {
    if (Main* m = main.Get()) m->PlayPlayerSe(se, name, CalcVolumeAttenuation(position, 3));
}

void Level::PlayEnemySound(SE se, const std::string& name, const engine::Vec3& position) {
    if (Main* m = main.Get()) m->PlayEnemySe(se, name, CalcVolumeAttenuation(position, 3));
}

float Level::CalcVolumeAttenuation(const engine::Vec3& position, float baseDistance) const {
    engine::Camera* camera = mainCamera.Get();
    if (!camera) return 0;
    const engine::Vec3 d = position - camera->GetTransform()->Position();
    const float d2 = glm::dot(d, d);
    const float ratio = d2 > 0 ? baseDistance / d2 : baseDistance;
    // A non-finite position (or a ratio of 0) must not turn into a NaN or -inf volume.
    if (!(ratio > 0) || !std::isfinite(ratio)) return ratio > 0 ? 0.0f : -80.0f;
    return std::min(0.0f, 10.0f * std::log10(ratio));
}

void Level::PlayCameraVibration(float size, float seconds) {
    const float current = cameraVibrationState ? cameraVibrationState->CurrentSize() : 0.0f;
    if (!(size > current)) return;
    cameraVibrationState = CameraVibrationState{seconds, size, 0};
}

void Level::RegisterPhantomBlock(PhantomBlock& block) { phantomBlocks.Add(&block); }
void Level::RegisterManPartPiece(ManPart& piece) { manPartPieces.Add(&piece); }

}  // namespace game
