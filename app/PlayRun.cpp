#include "app/PlayRun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/EventSystem.h"
#include "game/enemies/Enemy.h"
#include "game/flow/LevelTable.h"
#include "game/flow/Main.h"
#include "game/level/Level.h"
#include "game/player/Player.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/Laser.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace app {

namespace {
constexpr int kBotPointerId = 0;
constexpr float kMargin = 0.12f;       // of the width: where the bot lets go and starts again
constexpr float kFallingBelow = 0.3f;  // an enemy's height under which it is falling off
constexpr float kNearAhead = 1.2f;     // metres ahead at which the run must have ground
constexpr float kFarAhead = 2.6f;      // ... and farther on, unless turning back from an edge
constexpr float kEdgeSearch = 6.0f;    // metres around an enemy searched for its nearest edge
constexpr float kBehind = 2.5f;        // how far inside of an enemy the run lines up
constexpr float kCloseRange = 5.0f;    // metres within which an enemy's charge may meet the run
constexpr float kTackleRange = 2.5f;   // metres within which an enemy gone limp was just tackled
constexpr float kDegrees = 57.29578f;

engine::Vec3 Flat(const engine::Vec3& v) { return {v.x, 0, v.z}; }
float FlatLength(const engine::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

// --- Bot --------------------------------------------------------------------------------------

void SeekBot::Frame(game::Level* level, float w, float h, float dt, std::vector<engine::PointerInput>& out) {
    const bool was = down_;
    Decide(level, w, h, dt);
    // A finger as the window reports it: the press and the lift each flagged in their frame.
    if (!down_ && !was) return;
    engine::PointerInput p;
    p.id = kBotPointerId;
    p.position = {x_, h * 0.35f};
    p.pressed = down_;
    p.pressedThisFrame = down_ && !was;
    p.releasedThisFrame = !down_ && was;
    out.push_back(p);
}

void SeekBot::Decide(game::Level* level, float w, float h, float dt) {
    game::Player* player = level ? level->GetPlayer() : nullptr;
    if (!player || player->IsDead() || level->State() != game::Level::StateType::None || w <= 0 || h <= 0) {
        down_ = false;
        return;
    }
    if (level != level_.Get()) {
        level_ = level;
        home_ = player->Position();
        target_.Reset();
        targetLimp_ = false;
        recoverLeft_ = restLeft_ = 0;
    }
    // A stunned body does not run: a player lets go until it stands again.
    if (player->IsStunned()) {
        down_ = false;
        return;
    }
    recoverLeft_ -= dt;
    if (restLeft_ > 0) {
        restLeft_ -= dt;
        down_ = false;
        return;
    }
    const engine::Vec3 at = player->Position();
    // The nearest enemy that still stands on ground; one falling off is as good as dead, and
    // running after it runs off the edge too.
    game::Enemy* target = nullptr;
    float best = std::numeric_limits<float>::max();
    level->Enemies().ForEach([&](game::Enemy& e) {
        if (e.IsDead() || e.Position().y < kFallingBelow) return;
        const float d = FlatLength(e.Position() - at);
        if (d < best && GroundAt(e.Position())) {
            best = d;
            target = &e;
        }
    });
    game::Enemy* was = target_.Get();
    target_ = target;
    // The one chased went limp close by: the tackle landed. A player lets go there, before his
    // own run carries him after it towards its edge.
    const bool limp = target && target->PrevMotion() == game::ManControl::Motion::None;
    const bool landed = limp && !targetLimp_ && was == target && down_ && best < kTackleRange;
    targetLimp_ = limp;
    if (landed) {
        down_ = false;
        restLeft_ = 0.25f;
        return;
    }
    if (was && was != target && !was->IsDead() && FlatLength(was->Position() - at) < 5.0f && down_) {
        // The one just chased left its ground, likely thrown by the tackle: stop here.
        down_ = false;
        restLeft_ = 0.4f;
        return;
    }
    if (!down_) {
        down_ = true;
        x_ = w * 0.5f;
        holdLeft_ = 2.0f + 4.0f * random_.Next01();
    }
    // After an edge, back to where the level started; else the line that throws the enemy out.
    const engine::Vec3 aim = recoverLeft_ > 0 || !target ? home_ : Approach(at, target->Position());
    // Signed angle about up from the heading to the aim: positive turns right.
    const engine::Vec3 f = player->Forward();
    const engine::Vec3 d = aim - at;
    const float cross = f.z * d.x - f.x * d.z, dot = f.x * d.x + f.z * d.z;
    const float angle = std::atan2(cross, dot) * kDegrees;
    const float gain = std::clamp(angle / 60.0f, -1.0f, 1.0f);
    // A wide turn drags faster, as a finger swings round.
    const float rate = std::fabs(angle) > 60.0f ? 0.03f : 0.015f;
    if (FlatLength(d) > 0.5f) x_ += gain * rate * std::min(w, h);
    // Close to an enemy the finger stays down: a body at rest takes the whole of a charge.
    if (!target || best > kCloseRange) holdLeft_ -= dt;
    // Where the run would leave the field the finger lifts (a player sees the drop ahead); so it
    // does now and then, and at the screen's edge.
    const engine::Vec3 ahead = engine::math::HorizontalDirection(f);
    const bool nearEdge = !SafeAt(at + ahead * kNearAhead) || (recoverLeft_ <= 0 && !SafeAt(at + ahead * kFarAhead));
    if (nearEdge) recoverLeft_ = 1.5f;
    if (nearEdge || holdLeft_ <= 0 || x_ < w * kMargin || x_ > w * (1 - kMargin)) {
        down_ = false;
        restLeft_ = nearEdge ? 0.35f : 0.1f + 0.2f * random_.Next01();
    }
}

bool SeekBot::GroundAt(const engine::Vec3& at) {
    const engine::Vec3 origin{at.x, at.y + 1.0f, at.z};
    const int n = engine::Physics::RaycastNonAlloc(origin, {0, -1, 0}, hits_, 4.0f, engine::Physics::DefaultRaycastLayers,
                                                   engine::Physics::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i)
        if (hits_[i].collider && hits_[i].collider->GetGameObject()->GetComponent<game::Ground>()) return true;
    return false;
}

bool SeekBot::SafeAt(const engine::Vec3& at) {
    if (!GroundAt(at)) return false;
    // Beams and blades stand between knee and chest height; a player sees them as an edge.
    const engine::Vec3 centre{at.x, at.y + 0.2f, at.z};
    const int n = engine::Physics::OverlapSphereNonAlloc(centre, 0.5f, overlaps_, engine::Physics::AllLayers,
                                                         engine::Physics::QueryTriggerInteraction::Collide);
    for (int i = 0; i < n; ++i) {
        engine::GameObject* o = overlaps_[i] ? overlaps_[i]->GetGameObject() : nullptr;
        if (o && (o->GetComponent<game::Laser>() || o->GetComponent<game::Cutter>())) return false;
    }
    return true;
}

engine::Vec3 SeekBot::EdgeDirection(const engine::Vec3& at) {
    engine::Vec3 best{0, 0, 0};
    float bestDistance = kEdgeSearch + 1;
    for (int k = 0; k < 8; ++k) {
        const float a = float(k) * 0.785398f;
        const engine::Vec3 dir{std::sin(a), 0, std::cos(a)};
        for (float r = 1; r <= kEdgeSearch && r < bestDistance; r += 1) {
            if (!SafeAt(at + dir * r)) {
                bestDistance = r;
                best = dir;
                break;
            }
        }
    }
    return best;
}

engine::Vec3 SeekBot::Approach(const engine::Vec3& player, const engine::Vec3& enemy) {
    const engine::Vec3 edge = EdgeDirection(enemy);
    const engine::Vec3 toEnemy = Flat(enemy - player);
    const float d = FlatLength(toEnemy);
    // No edge near, or already running at it from inside: straight at the enemy.
    if (FlatLength(edge) == 0 || d < 0.1f || glm::dot(toEnemy / d, edge) > 0.6f) return enemy;
    const engine::Vec3 inside = enemy - edge * kBehind;
    return SafeAt(inside) ? inside : enemy;
}

// --- Driver timing ----------------------------------------------------------------------------

void PlayRun::TimedDriver::DriverStart() { main->DriverStart(); }
void PlayRun::TimedDriver::DriverFixedUpdate() {
    const auto t0 = std::chrono::steady_clock::now();
    main->DriverFixedUpdate();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    maxStepMs = std::max(maxStepMs, ms);
}
void PlayRun::TimedDriver::DriverUpdate() { main->DriverUpdate(); }
void PlayRun::TimedDriver::DriverAfterFrame() { main->DriverAfterFrame(); }

// --- Run --------------------------------------------------------------------------------------

PlayRun::PlayRun(PlayOptions options, Reporter& report) : options_(std::move(options)), report_(report), bot_(options_.seed) {}

PlayRun::~PlayRun() {
    // The driver and its level call the hub and the store until they go: they go first.
    if (engine::GameObject* root = root_.Get()) engine::DestroyImmediate(root);
}

bool PlayRun::Setup(engine::Scene& scene, engine::EventSystem& events) {
    (void)events;
    scene_ = &scene;
    auto tpl = engine::Resources::Load<engine::Template>("Game/Main");
    if (!tpl) {
        report_.Event("missing", {{"template", "Game/Main"}});
        return false;
    }
    engine::GameObject* root = engine::Instantiate(*tpl);
    root_.Reset(root);
    game::Main* main = root ? root->GetComponentInChildren<game::Main>(true) : nullptr;
    if (!main) {
        report_.Event("missing", {{"component", "Main"}});
        return false;
    }
    store_ = std::make_unique<engine::PreferenceStore>(engine::DataFolder::Join("prefs.json"));
    service_ = std::make_unique<Quarn::Vimmo::SystemService>(*store_);
    // The groups of a run follow its seed, so that a run repeats.
    service_->SetAbTestDrawSeed(options_.seed);
    if (auto* sound = root->GetComponentInChildren<Quarn::Vimmo::SoundManager>(true)) service_->SetSoundManager(sound);
    main->SetSystemService(service_.get());
    main_ = main;
    driver_.main = main;
    return true;
}

void PlayRun::BotInput(float w, float h, float dt, std::vector<engine::PointerInput>& out) {
    if (options_.bot != "seek") return;
    game::Main* main = main_.Get();
    bot_.Frame(main ? main->GetLevel() : nullptr, w, h, dt, out);
}

bool PlayRun::AfterFrame() {
    game::Main* main = main_.Get();
    if (!main) return false;
    if (!main->StopError().empty()) return false;
    if (!watch_.Check(*scene_)) {
        report_.Event("out_of_range", {{"problem", watch_.Problem()}});
        return false;
    }
    game::Level* level = main->GetLevel();
    const double now = engine::Time::TimeSinceStart();
    if (level != level_.Get()) {
        if (level_.WasSet() && !levelEnded_) EndLevel(timeoutPending_ ? "timeout" : "moved");
        level_ = level;
        levelEnded_ = false;
        timeoutPending_ = false;
        if (level) {
            levelStart_ = now;
            levelIndex_ = main->UserData().LevelIndex();
            const game::LevelTable* table = main->GetLevelTable();
            levelName_ = level->GetGameObject()->Name();
            if (table && !main->IsChallengerLevel())
                if (auto name = table->GetLevelName(levelIndex_)) levelName_ = *name;
            enemies_ = 0;
            level->Enemies().ForEach([&](game::Enemy&) { ++enemies_; });
            report_.Event("level_start", {{"index", levelIndex_}, {"name", levelName_}, {"enemies", enemies_},
                                          {"challenger", main->IsChallengerLevel()}});
        }
    }
    if (level && !levelEnded_) {
        // Enemies spawn in the first frames of a level.
        if (enemies_ == 0) level->Enemies().ForEach([&](game::Enemy&) { ++enemies_; });
        if (level->State() == game::Level::StateType::Cleared) EndLevel("cleared");
        else if (level->State() == game::Level::StateType::Failed) EndLevel("failed");
        else if (!timeoutPending_ && now - levelStart_ >= options_.levelSeconds) {
            timeoutPending_ = true;
            main->RequestNextLevel();
        }
    }
    return options_.levels <= 0 || ended_ < options_.levels;
}

void PlayRun::EndLevel(const char* outcome) {
    levelEnded_ = true;
    const double seconds = engine::Time::TimeSinceStart() - levelStart_;
    int killed = 0, alive = 0;
    engine::Json deaths = engine::Json::object();
    if (game::Level* level = level_.Get()) {
        level->Enemies().ForEach([&](game::Enemy& e) { (e.IsDead() ? killed : alive)++; });
        if (game::Player* p = level->GetPlayer(); p && p->IsDead())
            deaths[p->GetDeathCause() == game::Player::DeathCause::Parts ? "parts" : "fall"] = 1;
    }
    const std::string o = outcome;
    ++ended_;
    if (o == "cleared") ++cleared_;
    else if (o == "failed") ++failed_;
    else if (o == "timeout") ++timeouts_;
    secondsSum_ += seconds;
    report_.Event("level_end", {{"index", levelIndex_},
                                {"name", levelName_},
                                {"outcome", o},
                                {"seconds", std::round(seconds * 100) / 100},
                                {"enemies", std::max(enemies_, killed + alive)},
                                {"enemies_killed", killed},
                                {"player_deaths", deaths}});
}

bool PlayRun::Ok() const {
    game::Main* main = main_.Get();
    return main && main->StopError().empty() && watch_.Problem().empty() && nanEvents_ == 0;
}

void PlayRun::Summary(int errors, int warnings) {
    game::Main* main = main_.Get();
    engine::Json s = {{"ok", Ok()},
                      {"seed", options_.seed},
                      {"levels", ended_},
                      {"cleared", cleared_},
                      {"failed", failed_},
                      {"timeouts", timeouts_},
                      {"mean_seconds", ended_ ? std::round(secondsSum_ / double(ended_) * 100) / 100 : 0.0},
                      {"nan_events", nanEvents_},
                      {"max_step_ms", std::round(driver_.maxStepMs * 1000) / 1000},
                      {"level_index", main ? main->UserData().LevelIndex() : 0},
                      {"errors", errors},
                      {"warnings", warnings}};
    if (main && !main->StopError().empty()) s["error"] = main->StopError();
    if (!watch_.Problem().empty()) s["error"] = watch_.Problem();
    report_.Summary(s);
}

}  // namespace app
