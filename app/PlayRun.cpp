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
#include "game/ragdoll/Ground.h"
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
constexpr float kLookAhead = 2.0f;     // metres ahead at which the bot wants ground under the run
constexpr float kFallingBelow = 0.3f;  // an enemy's height under which it is falling off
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
    if (restLeft_ > 0) {
        restLeft_ -= dt;
        down_ = false;
        return;
    }
    // The nearest alive enemy.
    const engine::Vec3 at = player->Position();
    const game::Enemy* target = nullptr;
    float best = std::numeric_limits<float>::max();
    level->Enemies().ForEach([&](game::Enemy& e) {
        // One already falling off the field is as good as dead: chasing it runs off the edge too.
        if (e.IsDead() || e.Position().y < kFallingBelow) return;
        const engine::Vec3 d = e.Position() - at;
        const float d2 = d.x * d.x + d.z * d.z;
        if (d2 < best) {
            best = d2;
            target = &e;
        }
    });
    if (!down_) {
        down_ = true;
        x_ = w * 0.5f;
        holdLeft_ = 2.0f + 4.0f * random_.Next01();
    }
    if (target) {
        // Tackle outwards: from farther out than the enemy, go back towards the field's middle
        // first, so that the push sends the enemy over the edge and not the player.
        if (level != level_.Get()) FindMiddle(*level);
        const engine::Vec3 e = target->Position();
        const auto flat = [](engine::Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); };
        const engine::Vec3 aim = flat(at - middle_) > flat(e - middle_) + 1.0f ? middle_ : e;
        // Signed angle about up from the heading to the aim: positive turns right.
        const engine::Vec3 f = player->Forward();
        const engine::Vec3 d = aim - at;
        const float cross = f.z * d.x - f.x * d.z, dot = f.x * d.x + f.z * d.z;
        const float angle = std::atan2(cross, dot) * 57.29578f;
        const float gain = std::clamp(angle / 60.0f, -1.0f, 1.0f);
        x_ += gain * 0.015f * std::min(w, h);
    }
    holdLeft_ -= dt;
    // Now and then, at the screen's edge, and where the run would leave the field (as a player
    // sees the drop ahead), the finger lifts for a moment.
    if (holdLeft_ <= 0 || x_ < w * kMargin || x_ > w * (1 - kMargin) || !GroundAhead(at, player->Forward())) {
        down_ = false;
        restLeft_ = 0.1f + 0.2f * random_.Next01();
    }
}

void SeekBot::FindMiddle(game::Level& level) {
    level_ = &level;
    std::vector<game::Ground*> grounds;
    level.GetGameObject()->GetComponentsInChildren(grounds);
    engine::Vec3 sum{0, 0, 0};
    for (game::Ground* g : grounds) sum += g->GetTransform()->Position();
    middle_ = grounds.empty() ? engine::Vec3(0) : sum / float(grounds.size());
}

bool SeekBot::GroundAhead(const engine::Vec3& at, const engine::Vec3& forward) {
    const engine::Vec3 origin = at + forward * kLookAhead + engine::Vec3(0, 1, 0);
    const int n = engine::Physics::RaycastNonAlloc(origin, {0, -1, 0}, hits_, 4.0f);
    for (int i = 0; i < n; ++i)
        if (hits_[i].collider && hits_[i].collider->GetGameObject()->GetComponent<game::Ground>()) return true;
    return false;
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
        if (game::Player* p = level->GetPlayer(); p && p->IsDead()) {
            // The player does not tell its cause yet: below the field means it fell off.
            deaths[p->Position().y < -2.0f ? "fall" : "body"] = 1;
        }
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
