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
#include "game/enemies/EnemyRandomWalk.h"
#include "game/enemies/EnemyRunaway.h"
#include "game/flow/LevelTable.h"
#include "game/flow/Main.h"
#include "game/level/Level.h"
#include "game/player/EnemyCursorView.h"
#include "game/player/Player.h"
#include "game/progression/PseudoRankingService.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/AvatarGaugeView.h"
#include "game/progression/PseudoRankingView.h"
#include "game/progression/SkinGetChanceView.h"
#include "game/progression/SkinGetView.h"
#include "game/progression/SkinView.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/ViewRoot.h"
#include "engine/platform/JsonText.h"
#include "engine/ui/Button.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/Laser.h"
#include "services/framework/AdKeys.h"
#include "services/framework/FirebaseWrapper.h"
#include "services/framework/LocalAdNetwork.h"
#include "services/framework/StoreReview.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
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
constexpr float kRunSpeed = 6.5f;       // m/s of the player's sprint, for leading a moving enemy
constexpr float kMaxLead = 1.0f;        // seconds ahead at most that a chase aims
constexpr float kWandererSpeed = 1.0f;  // m/s from which an enemy counts as on its way somewhere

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
    engine::Vec3 chase = target ? ChaseWanderer(at, *target) : home_;
    if (target && !GroundAt(chase)) chase = target->Position();
    const engine::Vec3 aim = recoverLeft_ > 0 || !target ? home_ : Approach(at, chase);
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

// --- Chasing what moves on its own -----------------------------------------------------------

engine::Vec3 ChaseWanderer(const engine::Vec3& player, const game::Enemy& enemy) {
    const engine::Vec3 at = enemy.Position();
    // A charge comes at the player by itself; only the kinds that move off on their own are led.
    if (!dynamic_cast<const game::EnemyRandomWalk*>(&enemy) && !dynamic_cast<const game::EnemyRunaway*>(&enemy)) return at;
    const engine::Vec3 v = Flat(enemy.Velocity());
    // One standing (or swaying on the spot) is run at where it is.
    if (!engine::math::IsFinite(v) || FlatLength(v) < kWandererSpeed) return at;
    const float lead = std::min(FlatLength(at - player) / kRunSpeed, kMaxLead);
    return at + v * lead;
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

// --- View bot ---------------------------------------------------------------------------------

namespace {

void Tap(const engine::Ref<engine::Button>& button) {
    if (engine::Button* b = button.Get(); b && b->GetGameObject()->ActiveInHierarchy() && b->IsInteractable())
        b->OnClick().Invoke();
}

// Points gathered towards every avatar.
long AvatarPoints(const game::UserData& data) {
    long sum = 0;
    for (const auto& p : data.AvatarUnlockProgress()) sum += p.Point();
    return sum;
}

}  // namespace

void ViewBot::Frame(engine::GameObject* viewRoot, float deltaTime) {
    if (!viewRoot) return;
    engine::Component* open = nullptr;
    engine::Transform* t = viewRoot->GetTransform();
    for (int i = t->ChildCount() - 1; i >= 0 && !open; --i) {
        engine::GameObject* o = t->GetChild(i)->GetGameObject();
        if (!o->ActiveSelf()) continue;
        if (auto* v = o->GetComponent<game::PseudoRankingView>()) open = v;
        else if (auto* c = o->GetComponent<game::SkinGetChanceView>()) open = c;
        else if (auto* g = o->GetComponent<game::SkinGetView>()) open = g;
        else if (auto* a = o->GetComponent<game::AvatarGaugeView>()) open = a;
    }
    if (!open) {
        view_.Reset();
        return;
    }
    if (view_.Get() != open) {
        view_.Reset(open);
        shown_ = 0;
        receivedFor_ = 0;
        taps_ = 0;
        if (dynamic_cast<game::PseudoRankingView*>(open)) ++rankingShown_;
        if (dynamic_cast<game::AvatarGaugeView*>(open)) ++gaugesShown_;
    }
    shown_ += deltaTime;
    if (auto* gauge = dynamic_cast<game::AvatarGaugeView*>(open))
        if (gauge->RewardedAdState() == game::AvatarGaugeView::RewardedAdStateType::Received) receivedFor_ += deltaTime;
    // A tap every 0.4 s from 0.8 s on: a player reads, then taps.
    if (shown_ < 0.8f + 0.4f * static_cast<float>(taps_)) return;
    ++taps_;
    if (auto* ranking = dynamic_cast<game::PseudoRankingView*>(open)) {
        Tap(ranking->closeButton);
    } else if (auto* chance = dynamic_cast<game::SkinGetChanceView*>(open)) {
        auto buttons = chance->Buttons();
        if (!buttons.empty()) Tap(buttons.front()->button);
    } else if (auto* get = dynamic_cast<game::SkinGetView*>(open)) {
        Tap(get->background);
    } else if (auto* gauge = dynamic_cast<game::AvatarGaugeView*>(open)) {
        // The reward button is interactable only once an ad is ready; a taker declines after 10 s
        // and looks at the avatar its ad revealed for 1.5 s before tapping on.
        if (takeRewarded_) Tap(gauge->rewardButton);
        if (!takeRewarded_ || shown_ >= 10) Tap(gauge->noThanksButton);
        if (gauge->RewardedAdState() != game::AvatarGaugeView::RewardedAdStateType::Received || receivedFor_ >= 1.5f)
            Tap(gauge->backgroundButton);
    }
}

// --- Run --------------------------------------------------------------------------------------

PlayRun::PlayRun(PlayOptions options, Reporter& report) : options_(std::move(options)), report_(report), bot_(options_.seed) {
    viewBot_.SetTakeRewarded(options_.takeRewarded);
}

PlayRun::~PlayRun() {
    // The driver and its level call the hub and the store until they go: they go first.
    if (engine::GameObject* root = root_.Get()) engine::DestroyImmediate(root);
    // The hub's routines wait on the network: the hub goes before it.
    service_.reset();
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
    AttachServices();
    if (auto* sound = root->GetComponentInChildren<Quarn::Vimmo::SoundManager>(true)) service_->SetSoundManager(sound);
    main->SetSystemService(service_.get());
    // The views, the ranking and the previews of the scene; each is optional.
    if (auto* views = root->GetComponentInChildren<game::ViewRoot>(true)) main->SetViewRoot(engine::InterfaceRef<game::IViewRoot>(views));
    if (auto* ranking = root->GetComponentInChildren<game::PseudoRankingService>(true))
        main->SetPseudoRankingService(engine::InterfaceRef<game::IPseudoRankingService>(ranking));
    if (auto* capture = root->GetComponentInChildren<game::SkinPreviewCaptureService>(true))
        main->SetSkinPreviewCaptureService(engine::InterfaceRef<game::ISkinPreviewCaptureService>(capture));
    if (auto* cursors = root->GetComponentInChildren<game::EnemyCursorView>(true))
        main->SetEnemyCursorView(engine::InterfaceRef<game::IEnemyCursorView>(cursors));
    main_ = main;
    driver_.main = main;
    return true;
}

void PlayRun::AttachServices() {
    using namespace Quarn::Vimmo;
    AdKeysZorbatek::Register();
    service_->LoadResolutionSettings();
    SystemService::ScreenFacts screen;
    screen.width = options_.screenWidth;
    screen.height = options_.screenHeight;
    screen.dpi = options_.screenDpi;
    screen.refreshNumerator = static_cast<std::uint32_t>(std::max(1, options_.refreshRate));
    service_->SetScreen(screen);
    service_->SetTuningSeed(options_.seed);
    adNetwork_ = std::make_unique<LocalAdNetwork>(LocalAdNetwork::LoadSettings(), options_.seed);
    adNetwork_->SetAutoWatch(options_.autoWatch);
    service_->SetAdNetwork(adNetwork_.get());
    reviewFlow_ = std::make_unique<LocalReviewFlow>();
    reviewFlow_->autoAnswerSeconds = options_.autoWatch ? 2.0f : 0.0f;
    service_->SetReviewFlow(reviewFlow_.get());
    // Analytics goes as JSON lines into the data folder.
    service_->SetFirebaseFactory([](bool isDummy) { return std::make_shared<FirebaseWrapper>(isDummy); });
}

void PlayRun::BotInput(float w, float h, float dt, std::vector<engine::PointerInput>& out) {
    if (options_.bot != "seek") return;
    // A full-screen ad covers the field: the finger is off the game until it closes.
    if (adNetwork_ && adNetwork_->Current()) return;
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
    if (options_.bot == "seek")
        if (auto* views = root_ ? root_->GetComponentInChildren<game::ViewRoot>(true) : nullptr)
            viewBot_.Frame(views->GetGameObject(), engine::Time::DeltaTime());
    game::Level* level = main->GetLevel();
    const double now = engine::Time::TimeSinceStart();
    if (level != level_.Get()) {
        if (level_.WasSet() && !levelEnded_) EndLevel(timeoutPending_ ? "timeout" : "moved");
        if (!level_.WasSet()) {
            // The record as start-up loaded it.
            startSkins_ = static_cast<long>(main->UserData().UnlockedSkinIds().size());
            startAvatars_ = static_cast<long>(main->UserData().UnlockedAvatarIds().size());
            startAvatarPoints_ = AvatarPoints(main->UserData());
        }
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
            engine::Json start = {{"index", levelIndex_}, {"name", levelName_}, {"enemies", enemies_},
                                  {"challenger", main->IsChallengerLevel()}};
            // The rival: a crowd member when the ranking matched one (id 0 or more), else a drawn profile (-1).
            if (main->IsChallengerLevel())
                if (const auto& rival = main->MatchingPlayer(); rival && rival->Profile)
                    start["rival"] = {{"id", rival->Id}, {"score", rival->Score}, {"name", rival->Profile->Name},
                                      {"flag", rival->Profile->CountryFlag}};
            report_.Event("level_start", start);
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
    // The kinds still standing at the end: which of them held the level up.
    engine::Json aliveKinds = engine::Json::object();
    if (game::Level* level = level_.Get()) {
        level->Enemies().ForEach([&](game::Enemy& e) {
            (e.IsDead() ? killed : alive)++;
            if (!e.IsDead()) aliveKinds[std::string(e.TypeName())] = aliveKinds.value(std::string(e.TypeName()), 0) + 1;
        });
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
                                {"enemies_alive_by_kind", aliveKinds},
                                {"player_deaths", deaths}});
}

bool PlayRun::OpenView(const std::string& name) {
    game::Main* main = main_.Get();
    engine::GameObject* root = root_.Get();
    auto* views = root ? root->GetComponentInChildren<game::ViewRoot>(true) : nullptr;
    if (!main || !views) return false;
    if (name == "SkinView") {
        main->OpenSkinView();
        return views->GetGameObject()->GetComponentInChildren<game::SkinView>() != nullptr;
    }
    if (name == "Ranking") {
        auto* ranking = root->GetComponentInChildren<game::PseudoRankingService>(true);
        if (!ranking || !ranking->Enabled()) return false;
        const std::int32_t score = main->UserData().PseudoRankingScore();
        const std::int32_t before = ranking->CalcPlayerRank(score);
        const std::int32_t after = ranking->CalcWinnerScore(score);
        ranking->ShowPseudoRanking(*main, after, ranking->CalcPlayerRank(after), before);
        return ranking->ShowingRankingView();
    }
    if (name == "SkinGetChance") {
        main->StartRoutine(views->CoSkinGetChance(*main));
        return true;
    }
    if (name == "AvatarGauge") {
        const game::AvatarTable* avatars = main->GetAvatarTable();
        if (!avatars || avatars->Entries().empty()) return false;
        // The first avatar that this point leaves locked, so that the offer shows; else the first.
        std::int32_t id = avatars->Entries().front().Id();
        for (const game::AvatarData& a : avatars->Entries())
            if (!main->UserData().IsUnlockedAvatar(a.Id()) &&
                main->UserData().GetAvatarUnlockPoint(a.Id()) + 1 < a.UnlockRequiredPoint()) {
                id = a.Id();
                break;
            }
        main->StartRoutine(views->CoAvatarUnlock(*main, id));
        return true;
    }
    return false;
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
    if (service_) {
        using Quarn::Vimmo::AdFormat;
        const auto& record = service_->CurrentSaveData();
        s["total_play_time"] = std::round(record.totalPlayTime * 10) / 10;
        s["review_requested"] = record.reviewRequested;
        if (adNetwork_)
            s["ads"] = {{"interstitial_loads", adNetwork_->LoadCount(AdFormat::Interstitial)},
                        {"interstitials_shown", adNetwork_->ShownCount(AdFormat::Interstitial)},
                        {"rewarded_shown", adNetwork_->ShownCount(AdFormat::Rewarded)}};
        s["render_scale"] = std::round(service_->RenderPipeline().renderScale * 1000) / 1000;
    }
    if (main) {
        // The meta game, read back from the saved record (the store's file, as the next start reads it).
        game::UserData saved;
        bool readBack = false;
        engine::JsonText::Json prefs;
        std::string text, error;
        std::ifstream file(engine::DataFolder::Join("prefs.json"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (engine::JsonText::Parse(text, prefs, error) && prefs.is_object()) {
            auto it = prefs.find("Quarn.Vimmo.SystemService.SaveData");
            if (it != prefs.end() && it->is_string()) {
                engine::JsonText::Json envelope;
                if (engine::JsonText::Parse(it->get<std::string>(), envelope, error) && envelope.is_object() &&
                    envelope.contains("userData") && !envelope["userData"].is_null()) {
                    // The record is nested JSON text or an object, as the hub wrote it.
                    engine::JsonText::Json record = envelope["userData"];
                    if (record.is_object() ||
                        (record.is_string() && engine::JsonText::Parse(record.get<std::string>(), record, error))) {
                        try {
                            saved = record.get<game::UserData>();
                            readBack = true;
                        } catch (const std::exception&) {
                        }
                    }
                }
            }
        }
        const game::UserData& data = readBack ? saved : main->UserData();
        s["meta"] = {{"ranking_views_shown", viewBot_.RankingViewsShown()},
                     {"ranking_score", data.PseudoRankingScore()},
                     {"skins_won", static_cast<long>(data.UnlockedSkinIds().size()) - startSkins_},
                     // An unlock takes the avatar's points off the record, so the points the run
                     // added are counted as their gauges showed; the record gives what is still held.
                     {"avatar_points_gained", viewBot_.AvatarGaugesShown()},
                     {"avatar_points_held", AvatarPoints(data)},
                     {"avatar_points_held_at_start", startAvatarPoints_},
                     {"avatars_unlocked", static_cast<long>(data.UnlockedAvatarIds().size()) - startAvatars_},
                     {"read_from_save", readBack}};
    }
    if (main && !main->StopError().empty()) s["error"] = main->StopError();
    if (!watch_.Problem().empty()) s["error"] = watch_.Problem();
    report_.Summary(s);
}

}  // namespace app
