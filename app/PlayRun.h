#pragma once
// A run of the game itself: the game scene ("Game/Main") with the driver on the real level table,
// the services hub saving into the data folder, and optionally a bot that plays through the same
// pointer path as a finger. The headless runner's `play` command and the window share it.
#include "app/RunnerSupport.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/window/Window.h"

#include <array>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
class EventSystem;
class PreferenceStore;
}  // namespace engine

namespace Quarn::Vimmo {
class LocalAdNetwork;
class LocalReviewFlow;
class SystemService;
}

namespace game {
class Enemy;
class Level;
class Main;
}  // namespace game

namespace app {

/// Where the bot runs at an enemy: for a random walker or a runaway on its way somewhere, the
/// point it will have reached when the run gets there (at most 1 s ahead); else where it stands.
engine::Vec3 ChaseWanderer(const engine::Vec3& player, const game::Enemy& enemy);

/// Options of a game run.
struct PlayOptions {
    /// Level ends after which the run stops; 0 runs until stopped.
    long levels = 12;
    /// "seek" or "none".
    std::string bot = "seek";
    /// Seconds of game time after which a level that has not ended is moved on ("timeout").
    double levelSeconds = 120;
    /// Seed of the bot's own random source.
    std::uint64_t seed = 1;
    /// The screen the services hub tunes the resolution for (the headless runner's phone).
    int screenWidth = 1080, screenHeight = 1920;
    /// Its density (dots per inch) and refresh rate (Hz).
    float screenDpi = 400;
    int refreshRate = 60;
    /// Ads and the review dialog answer themselves (no one is there to press close).
    bool autoWatch = true;
    /// The bot takes the avatar gauge's rewarded offer (waiting up to 10 s for an ad) instead of declining.
    bool takeRewarded = false;
};

/// The bot: presses, drags sideways towards the nearest alive enemy on its ground, lets go now
/// and then, while the character is stunned, once a tackle has landed, and where the run would
/// leave the field or meet a laser or a blade. It comes at an enemy from the side away from the
/// enemy's nearest edge, so that the tackle throws it off. It only makes pointer input, as a
/// finger would.
class SeekBot {
public:
    explicit SeekBot(std::uint64_t seed) { random_.Seed(seed ^ 0x5eedb07ull); }
    /// This frame's pointers for a screen of the given size.
    void Frame(game::Level* level, float screenW, float screenH, float deltaTime,
               std::vector<engine::PointerInput>& out);

private:
    // Whether the finger is down this frame, and where.
    void Decide(game::Level* level, float screenW, float screenH, float deltaTime);
    // Whether walkable ground lies under a point (a ray down, as the ragdoll finds its ground).
    bool GroundAt(const engine::Vec3& at);
    // Whether a point is safe to run through: ground under it and no laser or blade at it.
    bool SafeAt(const engine::Vec3& at);
    // The horizontal unit direction from a point to its nearest edge, or zero with none near.
    engine::Vec3 EdgeDirection(const engine::Vec3& at);
    // The point the run heads for: behind the enemy on the side away from its edge.
    engine::Vec3 Approach(const engine::Vec3& player, const engine::Vec3& enemy);
    engine::RandomGenerator random_;
    std::array<engine::RaycastHit, 16> hits_{};
    std::array<engine::Collider*, 32> overlaps_{};
    engine::Ref<game::Level> level_;
    engine::Ref<game::Enemy> target_;
    engine::Vec3 home_{0, 0, 0};
    bool down_ = false;
    // Whether the chased enemy was limp in the last frame.
    bool targetLimp_ = false;
    float x_ = 0;
    float holdLeft_ = 0;
    float restLeft_ = 0;
    // Seconds left of heading back to safe ground after letting go at an edge.
    float recoverLeft_ = 0;
};

/// Taps through the views that end a level (ranking, skin-get chance, skin-get, avatar gauge) as a
/// player would, each a moment after it shows: the first candidate is taken, the ad is declined
/// unless the bot is told to take it.
class ViewBot {
public:
    /// Whether the avatar gauge's rewarded offer is taken.
    void SetTakeRewarded(bool take) { takeRewarded_ = take; }
    /// Look at the open views and tap; counts the ranking views seen.
    void Frame(engine::GameObject* viewRoot, float deltaTime);
    /// Ranking views shown so far.
    long RankingViewsShown() const { return rankingShown_; }
    /// Avatar gauges shown so far (each shows the one point a cleared avatar level adds).
    long AvatarGaugesShown() const { return gaugesShown_; }

private:
    // The view being tapped through and how long it has shown.
    engine::Ref<engine::Component> view_;
    float shown_ = 0;
    // Seconds since the gauge's ad granted its reward.
    float receivedFor_ = 0;
    int taps_ = 0;
    long rankingShown_ = 0;
    long gaugesShown_ = 0;
    bool takeRewarded_ = false;
};

/// One game run.
class PlayRun {
public:
    PlayRun(PlayOptions options, Reporter& report);
    ~PlayRun();
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    /// Builds the scene and the driver; false (reported) when the game scene cannot load.
    bool Setup(engine::Scene& scene, engine::EventSystem& events);
    /// The driver for the frame loop (times the physics steps).
    engine::FrameDriver& Driver() { return driver_; }
    /// This frame's bot pointers (empty without a bot); call in the input hook.
    void BotInput(float screenW, float screenH, float deltaTime, std::vector<engine::PointerInput>& out);
    /// After a frame: level starts and ends, timeouts. False once the run is over.
    bool AfterFrame();
    /// The summary line.
    void Summary(int errors, int warnings);
    /// Whether the run held (no stop error, no NaN, no blow-up).
    bool Ok() const;
    /// The driver, or null.
    game::Main* GetMain() const { return main_.Get(); }
    /// Counts a non-finite value reported by the engine.
    void NoteNanEvent() { ++nanEvents_; }
    /// The services hub, or null before Setup.
    Quarn::Vimmo::SystemService* Service() const { return service_.get(); }
    /// The local ad network, or null before Setup.
    Quarn::Vimmo::LocalAdNetwork* AdNetwork() const { return adNetwork_.get(); }
    /// The local review flow, or null before Setup.
    Quarn::Vimmo::LocalReviewFlow* ReviewFlow() const { return reviewFlow_.get(); }
    /// Open a view through the game's own calls (pictures and checks of a view): "Ranking",
    /// "SkinGetChance", "AvatarGauge" or "SkinView". False when it is unknown or cannot open.
    bool OpenView(const std::string& name);

private:
    class TimedDriver : public engine::FrameDriver {
    public:
        game::Main* main = nullptr;
        double maxStepMs = 0;
        void DriverStart() override;
        void DriverFixedUpdate() override;
        void DriverUpdate() override;
        void DriverAfterFrame() override;
    };
    void EndLevel(const char* outcome);
    void AttachServices();

    PlayOptions options_;
    Reporter& report_;
    engine::Scene* scene_ = nullptr;
    std::unique_ptr<engine::PreferenceStore> store_;
    // The hub calls the network and the flow: they are made before it and go after it.
    std::unique_ptr<Quarn::Vimmo::LocalAdNetwork> adNetwork_;
    std::unique_ptr<Quarn::Vimmo::LocalReviewFlow> reviewFlow_;
    std::unique_ptr<Quarn::Vimmo::SystemService> service_;
    engine::Ref<game::Main> main_;
    engine::Ref<engine::GameObject> root_;  ///< the game's object tree, torn down before the hub it calls
    TimedDriver driver_;
    SeekBot bot_;
    ViewBot viewBot_;
    BodyWatch watch_;
    // The level being watched.
    engine::Ref<game::Level> level_;
    bool levelEnded_ = false;
    double levelStart_ = 0;
    std::int32_t levelIndex_ = 0;
    std::string levelName_;
    int enemies_ = 0;
    bool timeoutPending_ = false;
    // Totals.
    long ended_ = 0, cleared_ = 0, failed_ = 0, timeouts_ = 0;
    double secondsSum_ = 0;
    long nanEvents_ = 0;
    // The progress at the start, for what the run added.
    long startSkins_ = 0, startAvatars_ = 0, startAvatarPoints_ = 0;
};

}  // namespace app
