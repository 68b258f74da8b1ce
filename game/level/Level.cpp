/*
 * Builds a level and drives it until it is cleared or failed. ManualStart spawns field, enemies
 * and player, then places the camera, and has to run before the update calls. ManualFixedUpdate
 * moves the inhabitants and, from camera version 14 on, the camera; ManualUpdate runs the views,
 * the per-frame work, the older camera and the verdict. Player, camera and views are held by
 * handles, which are asked again after calls that may destroy their objects. A running vibration
 * is added on top of the finished camera pose.
 */
#include "game/level/Level.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Resources.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyChallenger.h"
#include "game/enemies/EnemyTable.h"
#include "game/flow/Main.h"
#include "game/level/EnemySpawner.h"
#include "game/level/Field.h"
#include "game/level/PhantomBlock.h"
#include "game/level/PlayerSpawner.h"
#include "game/player/EnemyCursorView.h"
#include "game/player/Player.h"
#include "game/progression/BattleTopView.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/VersusDynamicView.h"
#include "game/progression/VersusView.h"
#include "game/progression/ViewRoot.h"
#include "engine/render/RenderTexture.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/Laser.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

namespace {

// Lifts a point below height 0 up to it: y -3 becomes 0, y 2 stays 2. A camera placed from the
// result does not sink with a player who falls below that height.
Vec3 RaisedToGround(const Vec3& p) { return {p.x, std::max(p.y, 0.0f), p.z}; }
Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

// The look rotation of a direction, or fallback when the direction has no length: a camera
// standing on its target keeps its rotation rather than snapping to the world's forward.
Quat LookRotationOr(const Vec3& direction, const Quat& fallback) {
    return glm::dot(direction, direction) > 1e-10f ? math::LookRotation(direction) : fallback;
}

}  // namespace

float Level::CameraVibrationState::CurrentSize() const {
    if (!(Time > 0)) return 0;
    const float r = std::clamp(Count / Time, 0.0f, 1.0f);
    // Fades with the square of the time left: size 0.4 over 2 s is 0.4 * 0.5 * 0.5 = 0.1 after 1
    // s. The clamp holds it at 0 once Count passes Time.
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

const CameraSettings& Level::GetCameraSettings() const {
    // Static because the function returns a reference into it, which has to outlive the call.
    static const game::GameSettings defaults;
    const Main* m = main.Get();
    return (m ? m->GameSettings() : defaults).CameraSettings();
}

// --- Start ---------------------------------------------------------------------------------------

void Level::ManualStart(Main& inMain, ViewRoot* viewRoot, engine::Camera* inMainCamera,
                        const engine::Template* playerPrefab, const std::vector<SkinData>& playerSkins,
                        EnemyTable* enemyTable, const SkinTable* skinTable, const ChallengerProfile* challengerProfile,
                        SkinPreviewCaptureService* captureService, bool skipChallengerCutIn, bool enableSkinView,
                        bool existsNewSkin) {
    // Set before GetCameraSettings is asked, which would otherwise answer with the defaults.
    main = &inMain;
    mainCamera = inMainCamera;
    const CameraSettings& cameraSettings = GetCameraSettings();
    cameraOffset = cameraSettings.Offset();

    bool enableCut = false;
    // The field comes first because it decides enableCut, which enemies and player receive. The
    // player comes last because its own start is handed the filled enemy list.
    SpawnField(enableCut);
    SpawnEnemies(enemyTable, enableCut, skinTable, challengerProfile);
    Player* p = SpawnPlayer(playerPrefab, enableCut, playerSkins);

    const Vec3 playerPosition = p ? p->Position() : GetTransform()->Position();
    const Vec3 cameraPosition = playerPosition + cameraOffset;
    // Seeds the smoothed pose and its anchor, from which the cameras of version 14 and later
    // continue in their first step.
    cameraState14 = CameraState14{cameraPosition, LookRotationOr(playerPosition - cameraPosition, math::Identity)};
    cameraAnchor14 = RaisedToGround(playerPosition);
    if (engine::Camera* camera = mainCamera.Get()) {
        camera->GetTransform()->SetPositionAndRotation(cameraState14.Position, cameraState14.Rotation);
        if (skyboxOverride) camera->skyMaterial = skyboxOverride;
    }
    playerPositionFilter = LowPassFilter3(cameraSettings.DenoiseFrames(), playerPosition);
    ShowStartViews(viewRoot, challengerProfile, captureService, skipChallengerCutIn, enableSkinView, existsNewSkin);
}

void Level::ShowStartViews(ViewRoot* viewRoot, const ChallengerProfile* challengerProfile,
                           SkinPreviewCaptureService* captureService, bool skipChallengerCutIn, bool enableSkinView,
                           bool existsNewSkin) {
    if (!viewRoot) return;
    Main* m = main.Get();
    viewRoot->ClearAll();
    if (enableSkinView && !disableSkinButton && m)
        if (BattleTopView* top = viewRoot->Load<BattleTopView>()) {
            top->ManualStart(*m, *this, existsNewSkin);
            battleTopView = top;
        }
    if (!challengerInfo.enable || skipChallengerCutIn || !m) return;
    // A ready thumbnail takes the plain view; only without one is the opponent's picture captured
    // from the spawned body. At most one of the two versus views is loaded.
    if (challengerInfo.Thumbnail()) {
        if (VersusView* v = viewRoot->Load<VersusView>()) {
            v->ManualStart(*m, challengerInfo.Thumbnail(), challengerProfile);
            versusView = v;
        }
        return;
    }
    VersusDynamicView* v = viewRoot->Load<VersusDynamicView>();
    if (!v) return;
    // Held before the body is looked up, so that UpdateViews and ManualOnDestroy can still remove
    // a view that was left unstarted.
    versusDynamicView = v;
    // The opponent's body: the first challenger's ragdoll (the other enemies are not the rival).
    Man* body = nullptr;
    // The enemies were spawned before this runs. The test on body keeps the first match and passes
    // over a challenger without a Man.
    enemies.ForEach([&](Enemy& e) {
        if (!body && dynamic_cast<EnemyChallenger*>(&e)) body = e.GetGameObject()->GetComponentInChildren<Man>();
    });
    if (!body || !captureService) return;  // the view stays unstarted
    auto texture = std::make_shared<engine::RenderTexture>(512, 512, 24);
    captureService->CaptureVersus(texture, *body->GetGameObject());
    v->ManualStart(*m, texture, challengerProfile);
}

engine::GameObject* Level::SpawnField(bool& existCutObject) {
    existCutObject = false;
    auto t = engine::Resources::Load<engine::Template>("Fields/" + fieldPrefabName);
    if (!t) {
        engine::Log::Warning("Fieldが見つからないのでField_Defaultを使う");
        t = engine::Resources::Load<engine::Template>("Fields/Field_Default");
    }
    if (!t) return nullptr;
    engine::GameObject* field = engine::Instantiate(*t, math::Zero, math::Identity, GetTransform());
    if (!field) return nullptr;
    if (Field* f = field->GetComponent<Field>()) f->SetFogColor(fogColor);
    // Only the spawned field is searched; a cutter or laser elsewhere in the level does not set
    // the flag.
    existCutObject = field->GetComponentInChildren<Cutter>(true) || field->GetComponentInChildren<Laser>(true);
    return field;
}

void Level::ApplyEnemySkins(EnemyChallenger& enemy, const SkinTable& skinTable, const std::vector<SkinData>& skinsOverride) {
    if (!skinsOverride.empty()) {
        enemy.ApplySkins(skinsOverride);
        return;
    }
    // An empty catalogue has no set to draw from.
    if (skinTable.Entries().empty()) return;
    std::vector<SkinData> skins = skinTable.GetRandomSkinSet();
    // One draw decides both exchanges: below 300, about a third of the time, one part is redrawn,
    // and below 100, about a ninth, the other as well. So 600 keeps the set, 250 goes for arms or
    // legs and 50 for both.
    const int n = engine::Random::Range(0, 900);
    if (n < 300) {
        const bool isArms = engine::Random::Generator().Next01() < 0.5f;
        OverrideRandomSkin(skins, isArms, skinTable);
        if (n < 100) OverrideRandomSkin(skins, !isArms, skinTable);
    }
    if (!skins.empty()) enemy.ApplySkins(skins);
}

void Level::OverrideRandomSkin(std::vector<SkinData>& skins, bool isArms, const SkinTable& skinTable) {
    const SkinData::Type type = isArms ? SkinData::Type::Arms : SkinData::Type::Legs;
    const SkinData* other = skinTable.GetRandomSkinByType(type);
    if (!other) return;
    // Replaces the first entry of the type in place. A set without one stays as it was, so the
    // list keeps its length.
    for (SkinData& s : skins)
        if (s.SkinType() == type) {
            s = *other;
            return;
        }
}

void Level::SpawnEnemies(EnemyTable* enemyTable, bool enableCut, const SkinTable* skinTable,
                         const ChallengerProfile* challengerProfile) {
    enemies.Clear();
    const game::GameSettings& settings = main ? main->GameSettings() : game::GameSettings{};
    std::vector<EnemySpawner*> spawners;
    GetGameObject()->GetComponentsInChildren(spawners);
    // Handles instead of raw pointers, because spawning an enemy runs other code; a spawner that
    // is gone by its turn is skipped.
    std::vector<engine::Ref<EnemySpawner>> held(spawners.begin(), spawners.end());
    std::int32_t id = 1;
    for (auto& ref : held) {
        EnemySpawner* spawner = ref.Get();
        if (!spawner) continue;
        const std::string name = enemyTable ? enemyTable->Replace(spawner->PrefabName()) : spawner->PrefabName();
        auto t = engine::Resources::Load<engine::Template>("Enemies/" + name);
        if (!t) {
            engine::Log::Error("Enemy prefab not found: " + name);
            continue;
        }
        engine::Transform* at = spawner->GetTransform();
        engine::GameObject* instance = engine::Instantiate(*t, at->Position(), at->Rotation(), GetTransform());
        Enemy* enemy = instance ? instance->GetComponent<Enemy>() : nullptr;
        if (!enemy) {
            engine::Log::Warning("Enemy prefab instantiation failed: " + name);
            // A body without its enemy would lie in the level undriven.
            if (instance) engine::DestroyImmediate(instance);
            continue;
        }
        enemy->ManualStart(*this, id, settings.EnableFriendlyAttack(), settings.DisableFriendlyAttackMotionFactor(),
                           enableCut, settings.CameraSettings().Version(), challengerProfile);
        // Skins follow ManualStart and go only to challengers that enable them. Without a skin
        // table the spawner's override is not applied either.
        if (auto* challenger = dynamic_cast<EnemyChallenger*>(enemy); challenger && challenger->EnableSkin() && skinTable)
            ApplyEnemySkins(*challenger, *skinTable, spawner->SkinsOverride());
        enemies.Add(enemy);
        // Raised only after a success, so ids run from 1 without gaps: if the second of three
        // spawners fails, the enemies get 1 and 2.
        ++id;
    }
}

// Without a PlayerSpawner the player stands at the origin, unrotated, with the skins passed in. A
// spawner gives the pose and may replace template and skins independently of each other.
Player* Level::SpawnPlayer(const engine::Template* playerPrefab, bool enableCut, const std::vector<SkinData>& skins) {
    Vec3 position = math::Zero;
    Quat rotation = math::Identity;
    std::shared_ptr<engine::Template> overrideTemplate;
    const std::vector<SkinData>* useSkins = &skins;
    if (PlayerSpawner* spawner = GetGameObject()->GetComponentInChildren<PlayerSpawner>()) {
        position = spawner->GetTransform()->Position();
        rotation = spawner->GetTransform()->Rotation();
        if (!spawner->PlayerPrefabNameOverride().empty())
            overrideTemplate = engine::Resources::Load<engine::Template>("Players/" + spawner->PlayerPrefabNameOverride());
        if (!spawner->PlayerSkinsOverride().empty()) useSkins = &spawner->PlayerSkinsOverride();
    }
    // An override that fails to load falls back to playerPrefab. The shared pointer above keeps a
    // loaded one alive while t points to it.
    const engine::Template* t = overrideTemplate ? overrideTemplate.get() : playerPrefab;
    if (!t) {
        engine::Log::Error("Level: no player template to spawn");
        return nullptr;
    }
    engine::GameObject* instance = engine::Instantiate(*t, position, rotation, GetTransform());
    Player* p = instance ? instance->GetComponent<Player>() : nullptr;
    if (!p) {
        engine::Log::Error("Level: the player template has no Player");
        if (instance) engine::DestroyImmediate(instance);
        return nullptr;
    }
    // Stored before ManualStart, so that GetPlayer already answers if the player's start asks the
    // level for it.
    player = p;
    p->ManualStart(*this, GetCameraSettings(), enemies, enableCut, *useSkins);
    return p;
}

void Level::ManualOnDestroy() {
    if (VersusDynamicView* v = versusDynamicView.Get()) {
        v->ManualOnDestroy();
        engine::Destroy(v->GetGameObject());
    }
    versusDynamicView.Reset();
}

// --- Per step and per frame ----------------------------------------------------------------------

void Level::ManualFixedUpdate(float deltaTime, bool pointerDown, const engine::Vec2& pointer,
                              float pointerSensitivityX, EnemyCursorView* enemyCursorView) {
    // Without a player the whole step is skipped, enemies, blocks and camera included.
    if (!player) return;
    player->ManualFixedUpdate(deltaTime, pointerDown, pointer, pointerSensitivityX, enemies, mainCamera.Get());
    // Inhabitants may destroy the player; each later call asks the handle again.
    enemies.ForEach([&](Enemy& e) { e.ManualFixedUpdate(deltaTime, player.Get()); });
    // Entries are removed while the list is being walked, so ForEach has to tolerate Remove of the
    // current one.
    phantomBlocks.ForEach([&](PhantomBlock& b) {
        b.ManualFixedUpdate(deltaTime);
        // A block that vanished leaves the list in the same step; its object goes at the frame's end.
        if (b.IsVanished()) phantomBlocks.Remove(&b);
    });
    manPartPieces.ForEach([&](ManPart& piece) { piece.ManualFixedUpdate(deltaTime); });

    const CameraSettings& cs = GetCameraSettings();
    // The camera version picks the mode: 14 and above move here in the fixed step, 13 and below in
    // ManualUpdate. The cursors are updated after the camera in each mode, so they follow its new
    // pose.
    if (cs.Version() > 14) {
        Player* p = player.Get();
        if (p && p->IsQuickTurning())
            UpdateCamera15(deltaTime, cs.QuickTurn().PositionSmoothing(), cs.QuickTurn().RotationSmoothing());
        else
            UpdateCamera15(deltaTime, cs.PositionSmoothing(), cs.RotationSmoothing());
        if (enemyCursorView) enemyCursorView->UpdateCursors(player.Get(), enemies);
    } else if (cs.Version() == 14) {
        UpdateCamera14(deltaTime, cs.PositionSmoothing(), cs.RotationSmoothing());
        if (enemyCursorView) enemyCursorView->UpdateCursors(player.Get(), enemies);
    }
    // The first touch of play removes the top bar.
    if (pointerDown)
        if (BattleTopView* top = battleTopView.Get()) {
            engine::Destroy(top->GetGameObject());
            battleTopView.Reset();
        }
}

void Level::ManualUpdate(float deltaTime, TargetCursor* targetCursor, EnemyCursorView* enemyCursorView) {
    UpdateViews(deltaTime);
    // Stays true for an empty list, so a level without enemies is cleared on its first update if
    // it has a player.
    bool allEnemiesDead = true;
    if (Player* p = player.Get()) {
        p->ManualUpdate(deltaTime, enemies, targetCursor);
        enemies.ForEach([&](Enemy& e) {
            e.ManualUpdate(deltaTime, mainCamera.Get());
            if (!e.IsDead()) allEnemiesDead = false;
        });
        manPartPieces.ForEach([&](ManPart& piece) { piece.ManualUpdate(deltaTime); });
        if (GetCameraSettings().Version() <= 13) {
            UpdateCamera(deltaTime);
            if (enemyCursorView) enemyCursorView->UpdateCursors(player.Get(), enemies);
        }
    }
    // The verdict falls once: after Failed or Cleared the updates above go on, but the state is
    // left alone.
    if (state != StateType::None) return;

    // Asked anew, as the updates above may have removed the player; the level then fails even when
    // no enemy is left.
    Player* p = player.Get();
    if (!p) {
        // A level without a player would count as cleared and move the saved index on.
        engine::Log::Error("Level: there is no player; the level fails");
        state = StateType::Failed;
        return;
    }
    // Enemies are judged before the player's death, so if the last enemy and the player die in the
    // same frame the level counts as cleared.
    if (!allEnemiesDead) {
        if (p->IsDead()) {
            state = StateType::Failed;
            if (Main* m = main.Get()) m->PlaySe(SE::LevelFailed);
        }
        return;
    }
    // UpdateCamera follows this heading once the player has no target enemy.
    if (engine::Camera* camera = mainCamera.Get()) cameraForwardWhenCleared = camera->GetTransform()->Forward();
    state = StateType::Cleared;
    if (Main* m = main.Get()) m->PlaySe(SE::LevelCleared);
}

void Level::UpdateViews(float deltaTime) {
    Main* m = main.Get();
    if (VersusView* v = versusView.Get()) {
        v->ManualUpdate(deltaTime);
        // While the cut-in plays, each frame asks Main to skip the physics simulation. Once it has
        // ended, the view is destroyed and the handle emptied, so this block no longer runs.
        if (v->IsPlaying()) {
            if (m) m->SkipPhysicsSimulate();
        } else {
            engine::Destroy(v->GetGameObject());
            versusView.Reset();
        }
    }
    if (VersusDynamicView* v = versusDynamicView.Get()) {
        v->ManualUpdate(deltaTime);
        if (v->IsPlaying()) {
            if (m) m->SkipPhysicsSimulate();
        } else {
            v->ManualOnDestroy();
            engine::Destroy(v->GetGameObject());
            versusDynamicView.Reset();
        }
    }
}

// --- Services ------------------------------------------------------------------------------------

void Level::PlayPlayerSound(SE se, const std::string& name, const Vec3& position) {
    if (Main* m = main.Get()) m->PlayPlayerSe(se, name, CalcVolumeAttenuation(position, 3));
}

void Level::PlayEnemySound(SE se, const std::string& name, const Vec3& position) {
    if (Main* m = main.Get()) m->PlayEnemySe(se, name, CalcVolumeAttenuation(position, 3));
}

// Gives dB from the squared distance: 10 * log10(baseDistance / d2), capped at 0. With the base 3
// used by the two callers above, a sound up to about 1.73 m away plays at 0 dB and one at 10 m
// gets 10 * log10(0.03), about -15.2 dB. Without a camera the level stays 0.
float Level::CalcVolumeAttenuation(const Vec3& position, float baseDistance) const {
    engine::Camera* camera = mainCamera.Get();
    if (!camera) return 0;
    const Vec3 d = position - camera->GetTransform()->Position();
    const float d2 = glm::dot(d, d);
    if (!std::isfinite(d2)) return -80.0f;  // a sound from nowhere (a broken position) is not heard
    const float ratio = d2 > 0 ? baseDistance / d2 : baseDistance;
    if (!(ratio > 0)) return -80.0f;
    return std::min(0.0f, 10.0f * std::log10(ratio));
}

void Level::PlayCameraVibration(float size, float seconds) {
    // An infinite duration would shake at full size without fading, since Count / Time stays 0.
    if (!std::isfinite(size) || !std::isfinite(seconds)) return;
    const float current = cameraVibrationState ? cameraVibrationState->CurrentSize() : 0.0f;
    // Only a shake stronger than what is left of the running one replaces it: against a faded 0.1,
    // a new 0.2 starts afresh and 0.05 is dropped.
    if (!(size > current)) return;
    cameraVibrationState = CameraVibrationState{seconds, size, 0};
}

void Level::RegisterPhantomBlock(PhantomBlock& block) { phantomBlocks.Add(&block); }
void Level::RegisterManPartPiece(ManPart& piece) { manPartPieces.Add(&piece); }

// --- Camera --------------------------------------------------------------------------------------

void Level::FilterPlayerPosition(Vec3& p, Vec3& p0) {
    // Each call feeds the filter one more sample, so a camera update calls this once. The player
    // has to exist, which the callers check first. The camera looks at p and is positioned from
    // p0.
    p = playerPositionFilter.Update(player->Position());
    p0 = RaisedToGround(p);
}

// Camera of versions up to 13. It faces from the player to the target enemy, or along the heading
// stored at clearing, and continues from the transform's pose rather than from cameraState14.
void Level::UpdateCamera(float deltaTime) {
    engine::Camera* camera = mainCamera.Get();
    Player* pl = player.Get();
    if (!camera || !pl) return;
    Vec3 p, p0;
    FilterPlayerPosition(p, p0);
    std::optional<Vec3> d;
    if (Enemy* target = pl->TargetEnemy())
        d = math::HorizontalDirection(target->Position() - p);
    else if (cameraForwardWhenCleared)
        d = Flat(*cameraForwardWhenCleared);
    engine::Transform* tr = camera->GetTransform();
    // A direction of no length (the target on the player) gives no heading: stand still as without one.
    if (d && glm::dot(*d, *d) > 1e-10f) {
        const Vec3 wanted = p0 + math::LookRotation(*d) * cameraOffset;
        // Covers deltaTime * 10 of the remaining way, which at 1/60 s is a sixth per frame.
        const Vec3 position = math::Lerp(tr->Position(), wanted, deltaTime * 10);
        const Quat rotation =
            math::Slerp(tr->Rotation(), LookRotationOr(p - position, tr->Rotation()), deltaTime * 10);
        tr->SetPositionAndRotation(position, rotation);
    }
    ApplyCameraVibration(deltaTime);
}

void Level::UpdateCamera14(float deltaTime, float positionSmoothing, float rotationSmoothing) {
    Player* pl = player.Get();
    if (!pl) return;
    Vec3 p, p0;
    FilterPlayerPosition(p, p0);
    const Vec3 o = LookRotationOr(pl->Forward(), CurrentHeading()) * cameraOffset;
    // The smoothing works on the offset from the filtered player as it was at the last step, so
    // that without smoothing the camera keeps its place relative to the player, not to the world.
    const Vec3 relative = math::Slerp(cameraState14.Position - cameraAnchor14, o, deltaTime * positionSmoothing);
    const Vec3 position = p0 + relative;
    const Quat rotation = math::Slerp(cameraState14.Rotation, LookRotationOr(p - position, cameraState14.Rotation),
                                      deltaTime * rotationSmoothing);
    // Holds the pose without the shake, which goes only to the transform; otherwise the next step
    // would start from a shaken position.
    cameraState14 = CameraState14{position, rotation};
    cameraAnchor14 = p0;
    ApplyCameraState14(deltaTime);
}

void Level::UpdateCamera15(float deltaTime, float positionSmoothing, float rotationSmoothing) {
    Player* pl = player.Get();
    if (!pl) return;
    Vec3 p, p0;
    FilterPlayerPosition(p, p0);
    const Vec3 o = LookRotationOr(pl->Forward(), CurrentHeading()) * cameraOffset;
    const float L = glm::length(o);
    // Direction from the player's new place to the old camera. Since it is measured from p0 and
    // not from the last anchor as in UpdateCamera14, a moving player swings the camera round even
    // at smoothing 0.
    const Vec3 u = math::Normalized(cameraState14.Position - p0);
    const Vec3 h = math::Slerp(Flat(L * u), Flat(o), deltaTime * positionSmoothing);
    // Only the horizontal part is smoothed; the height above p0 comes straight from the offset.
    const Vec3 position = p0 + Vec3{h.x, o.y, h.z};
    const Quat rotation = math::Slerp(cameraState14.Rotation, LookRotationOr(p - position, cameraState14.Rotation),
                                      deltaTime * rotationSmoothing);
    cameraState14 = CameraState14{position, rotation};
    cameraAnchor14 = p0;
    ApplyCameraState14(deltaTime);
}

Quat Level::CurrentHeading() const {
    // Serves as the heading when the player's forward has no length; a camera looking straight
    // down has none itself and gives the identity.
    return LookRotationOr(math::HorizontalDirection(cameraState14.Rotation * math::Forward), math::Identity);
}

void Level::ApplyCameraState14(float deltaTime) {
    engine::Camera* camera = mainCamera.Get();
    if (!camera) return;
    camera->GetTransform()->SetPositionAndRotation(cameraState14.Position, cameraState14.Rotation);
    ApplyCameraVibration(deltaTime);
}

void Level::ApplyCameraVibration(float deltaTime) {
    if (!cameraVibrationState) return;
    CameraVibrationState& s = *cameraVibrationState;
    s.Count += deltaTime;
    if (s.Remain() <= 0) {
        cameraVibrationState.reset();
        return;
    }
    engine::Camera* camera = mainCamera.Get();
    if (!camera) return;
    engine::Transform* tr = camera->GetTransform();
    const engine::Vec2 r = engine::Random::InsideUnitCircle();
    // The random point is laid across the camera's right and up axes, so the shift stays within
    // CurrentSize and does not move the camera along its view direction.
    tr->SetPosition(tr->Position() + s.CurrentSize() * (r.x * tr->Right() + r.y * tr->Up()));
}

}  // namespace game
