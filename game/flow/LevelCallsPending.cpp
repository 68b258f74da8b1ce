// Link stand-ins for the level's driver calls while the level's own implementation is on its way.
// They are weak: the level's definitions replace them as soon as they are linked, and this file
// goes with the merge of the level. A stand-in level does nothing by itself: its state changes
// only when someone sets it; it places its field and sky so that the game shows its ground.
#include "game/level/Level.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"

namespace game {

[[gnu::weak]] void Level::ManualStart(Main&, ViewRoot*, engine::Camera* camera, const engine::Template*,
                                      const std::vector<SkinData>&, EnemyTable*, const SkinTable*,
                                      const ChallengerProfile*, SkinPreviewCaptureService*, bool, bool, bool) {
    mainCamera.Reset(camera);
    auto field = engine::Resources::Load<engine::Template>("Fields/" + fieldPrefabName);
    if (!field) field = engine::Resources::Load<engine::Template>("Fields/Field_Default");
    if (field) engine::Instantiate(*field, engine::Vec3(0), engine::Quat(1, 0, 0, 0), GetTransform());
    if (camera && skyboxOverride) camera->skyMaterial = skyboxOverride;
}
[[gnu::weak]] void Level::ManualFixedUpdate(float, bool, const engine::Vec2&, float, EnemyCursorView*) {}
[[gnu::weak]] void Level::ManualUpdate(float, TargetCursor*, EnemyCursorView*) {}
[[gnu::weak]] void Level::ManualOnDestroy() {}

}  // namespace game
