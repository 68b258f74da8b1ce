/*
 * Adds a floating label and skins to the standard enemy. ManualStart fills in the label and
 * measures its offset from the body; ManualUpdate then uses that offset on each frame to place the
 * label and turns it along the camera's line of sight. The label's parts are independent, so a
 * missing canvas, flag or name leaves the others working.
 */
#include "game/enemies/EnemyChallenger.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/progression/ChallengerProfileTable.h"

namespace game {

using engine::Vec3;

void EnemyChallenger::Reflect(engine::FieldList& f) {
    EnemyNormal::Reflect(f);
    f("canvas", canvas);
    f("countryFlagImage", countryFlagImage);
    f("nameText", nameText);
    f("enableSkin", enableSkin);
}

void EnemyChallenger::ManualStart(Level& inLevel, std::int32_t id, bool inEnableFriendlyAttack,
                                  bool inDisableFriendlyAttackMotionFactor, bool enableCut,
                                  std::int32_t inCameraVersion, const ChallengerProfile* challengerProfile) {
    EnemyNormal::ManualStart(inLevel, id, inEnableFriendlyAttack, inDisableFriendlyAttackMotionFactor, enableCut,
                             inCameraVersion, challengerProfile);
    // Without a profile the label shows nothing: a rival without a name or flag.
    if (engine::Image* flag = countryFlagImage.Get()) {
        const bool has = challengerProfile && !challengerProfile->CountryFlag.empty();
        flag->GetGameObject()->SetActive(has);
        if (has) flag->sprite = challengerProfile->CountryFlag;
    }
    if (engine::Text* name = nameText.Get()) {
        const bool has = challengerProfile && !challengerProfile->Name.empty();
        name->GetGameObject()->SetActive(has);
        if (has) name->text = challengerProfile->Name;
    }
    // The offset is taken in world space after the base start: a body at height 1 and a label at
    // height 3 give (0, 2, 0). It isn't turned with the body later.
    if (engine::Canvas* c = canvas.Get()) canvasInitialPosition = c->GetTransform()->Position() - Position();
}

void EnemyChallenger::ManualUpdate(float deltaTime, engine::Camera* mainCamera) {
    EnemyNormal::ManualUpdate(deltaTime, mainCamera);
    engine::Canvas* c = canvas.Get();
    if (!c) return;
    engine::Transform* t = c->GetTransform();
    const Vec3 at = Position() + canvasInitialPosition;
    // A body position that isn't finite leaves the label where it was last drawn.
    if (!engine::math::IsFinite(at)) return;
    t->SetPosition(at);
    if (!mainCamera) return;
    // A world-space canvas is drawn through its camera.
    if (!c->worldCamera) c->worldCamera = mainCamera;
    // Runs from the camera to the label, so the label's forward axis points away from the viewer.
    const Vec3 look = at - mainCamera->GetTransform()->Position();
    // A camera inside the label has no line to face along: keep the last turn.
    if (glm::dot(look, look) > 1e-10f) t->SetRotation(engine::math::LookRotation(look, engine::math::Up));
}

void EnemyChallenger::ApplySkins(const std::vector<SkinData>& skins) {
    if (ManControl* c = control.Get()) c->SetSkins(skins);
}

}  // namespace game
